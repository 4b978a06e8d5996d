#!/usr/bin/env bash
# Cross-builds Exemplo for 64-bit Windows: fetches freeglut's upstream source tarball from
# Debian through a private apt configuration, builds it as a static library with MinGW-w64, then builds the program
# with the same CMakeLists as the native build. Leaves build-windows/exemplo.exe.
# freeglut is kept in build-windows/, so later runs only rebuild Exemplo.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

out=$PWD/build-windows
apt_dir=$out/apt
freeglut_prefix=$out/freeglut
freeglut_stamp=$freeglut_prefix/installed
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

scripts/install-deps.sh windows

source scripts/lib.sh

# Source entries for every binary entry the machine's apt knows, in both of apt's formats:
# one-line "deb ..." lines and deb822 stanzas with "Types: deb". Disabled stanzas are left out.
derive_source_entries() {
    local list
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$list" >>"$apt_dir/sources.list"
    done
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        awk '
            function flush() {
                if (stanza != "" && binary && !disabled) print stanza "\n"
                stanza = ""; binary = 0; disabled = 0
            }
            /^[[:space:]]*$/ { flush(); next }
            /^#/ { next }
            tolower($1) == "types:" {
                for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
                stanza = stanza "Types: deb-src\n"; next
            }
            tolower($1) == "enabled:" && tolower($2) == "no" { disabled = 1 }
            { stanza = stanza $0 "\n" }
            END { flush() }
        ' "$list" >"$apt_dir/sources.list.d/$(basename "$list")"
    done
}

# apt-get with lists, cache and state of its own under build-windows/apt: the system's apt
# configuration and package lists are left as they are.
private_apt() {
    apt-get \
        -o Dir::Etc::SourceList="$apt_dir/sources.list" \
        -o Dir::Etc::SourceParts="$apt_dir/sources.list.d" \
        -o Dir::State::Lists="$apt_dir/lists" \
        -o Dir::State::Status="$apt_dir/status" \
        -o Dir::Cache="$apt_dir/cache" \
        -o APT::Sandbox::User=root \
        "$@"
}

fetch_freeglut_source() {
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/source"
    : >"$apt_dir/sources.list"
    : >"$apt_dir/status"
    derive_source_entries
    grep -rqs '^deb-src\|^Types: deb-src' "$apt_dir/sources.list" "$apt_dir/sources.list.d" ||
        fail "no apt source entries could be derived from /etc/apt"
    local log=$apt_dir/apt.log
    echo "Fetching freeglut's source tarball from Debian (apt-get source, private configuration)"
    # Only the upstream tarball, which apt checks against the archive's index: the Windows
    # build needs none of Debian's packaging, and some mirrors serve only the tarballs.
    if ! { private_apt update &&
        (cd "$apt_dir/source" && private_apt source --download-only --tar-only freeglut); } >"$log" 2>&1 </dev/null; then
        cat "$log" >&2
        fail "apt-get could not fetch the freeglut source; its output is above"
    fi
}

build_freeglut() {
    local tarball source
    tarball=$(find "$apt_dir/source" -maxdepth 1 -type f -name 'freeglut_*.orig.tar.*' | head -n 1)
    [ -n "$tarball" ] || fail "apt-get source left no freeglut tarball in $apt_dir/source"
    source=$apt_dir/source/freeglut
    mkdir -p "$source"
    tar -xf "$tarball" -C "$source" --strip-components=1
    local log=$out/freeglut-build.log
    echo "Building freeglut for Windows (static) from $(basename "$source")"
    if ! {
        cmake -S "$source" -B "$out/freeglut-build" \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$freeglut_prefix" \
            -DFREEGLUT_BUILD_STATIC_LIBS=ON \
            -DFREEGLUT_BUILD_SHARED_LIBS=OFF \
            -DFREEGLUT_BUILD_DEMOS=OFF &&
            cmake --build "$out/freeglut-build" -j"$jobs" &&
            cmake --install "$out/freeglut-build" &&
            touch "$freeglut_stamp"
    } >"$log" 2>&1; then
        cat "$log" >&2
        fail "freeglut did not build; its output is above"
    fi
}

mkdir -p "$out"
# The installed freeglut is the cache; the stamp, written last, says the install is whole.
if [ ! -f "$freeglut_stamp" ]; then
    fetch_freeglut_source
    build_freeglut
fi

# The same sources make the same program wherever they are built: no build path in what is
# compiled (docs/packaging.md).
cmake -S . -B "$out" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_PREFIX_PATH="$freeglut_prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$PWD/=" \
    -DEXEMPLO_BUILD_TESTS=OFF \
    -DEXEMPLO_WARNINGS_AS_ERRORS=ON
cmake --build "$out" --target exemplo -j"$jobs"
echo "Windows program: $out/exemplo.exe"
