#!/usr/bin/env bash
# Makes what a user downloads, into dist/: the Debian packages (exemplo_VERSION_amd64.deb and,
# cross-built, exemplo_VERSION_arm64.deb),
# the Windows archive (exemplo-VERSION-windows-x86_64.zip) and installer package
# (exemplo-VERSION-windows-x86_64.msi, made by wixl), the source archive and, where
# the web build exists, the web site's archive (exemplo-VERSION-web.zip), with their
# checksums (SHA256SUMS). CPack makes them from the install rules; the version is the one
# CMakeLists.txt gives the project. The same commit gives the same bytes (docs/packaging.md).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

dist=$PWD/dist
build=$PWD/build-package
windows_build=$PWD/build-windows
web_site=$PWD/build-web/site
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

source scripts/lib.sh

scripts/install-deps.sh run package

# Files in the packages are readable by all, whatever the caller's umask.
umask 022

# source_files FORMAT: find's -printf FORMAT for each of the tree's own files and folders, as
# the source archive holds them: without the repository, build trees, packages, the linter's
# installed packages or a failed test's frames.
source_files() {
    find . -mindepth 1 \( -name .git -o -type d \( -name 'build*' -o -name dist -o -name node_modules \) \) -prune \
        -o ! -name '*.ppm' -printf "$1"
}

# The same sources give the same packages: the changelog's date and the archives' times are
# the last commit's, unless the caller chose one. Without git (a machine with a clone but not
# the command, or an unpacked source archive, whose files all carry the commit's time), the
# newest time of the sources.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(source_files '%T@\n' | sort -n | tail -n 1 | cut -d . -f 1)
    fi
    export SOURCE_DATE_EPOCH
fi

rm -rf "$dist"
mkdir -p "$dist"

# The archives are the same wherever and whenever the same files are packed: their entries in
# the order of their names, each with the commit's time and no owner, and a mode that says
# only whether it runs.
# pack_zip FOLDER OUTPUT: FOLDER and all it holds, under FOLDER's name.
pack_zip() {
    local parent name
    parent=$(dirname "$1")
    name=$(basename "$1")
    chmod -R u+rw,go=rX "$1"
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    rm -f "$2"
    # zip keeps an entry's time as local time, so the time zone is UTC's; -X leaves out the
    # owner and the other extra fields.
    (cd "$parent" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$2")
}
# pack_sources NAME OUTPUT: the tree's own files as they stand, under NAME.
pack_sources() {
    source_files '%P\0' | LC_ALL=C sort -z |
        tar --create --null --no-recursion --files-from=- --hard-dereference --format=gnu \
            --transform="flags=r;s|^|$1/|" --owner=0 --group=0 --numeric-owner --mode=u+rw,go=rX \
            --mtime="@$SOURCE_DATE_EPOCH" | gzip -9 -n >"$2"
}

# debian_package BUILD ARCH [CMAKE-OPTION...]: the Debian package for Debian's architecture ARCH,
# built in BUILD (with the options given, a cross toolchain's among them) with Debian's own compiler
# and linker flags for that architecture, with every hardening they offer, and only those, for /usr.
debian_package() {
    local build=$1 architecture=$2 deb size
    shift 2
    buildflags() {
        DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-architecture -a"$architecture" -f -c dpkg-buildflags --get "$1" 2>/dev/null
    }
    cmake -S . -B "$build" \
        -DCMAKE_BUILD_TYPE=None \
        -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_CXX_FLAGS="$(buildflags CPPFLAGS) $(buildflags CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(buildflags LDFLAGS)" \
        -DEXEMPLO_BUILD_TESTS=OFF \
        -DEXEMPLO_WARNINGS_AS_ERRORS=ON \
        "$@"
    cmake --build "$build" -j"$jobs"
    rm -rf "$build/cpack"
    (cd "$build" && cpack -G DEB -B "$build/cpack")
    # CPack counts each folder in the package's Installed-Size at the size the file system gives a
    # folder (4 KiB on ext4, less on tmpfs): dpkg-deb makes the package again from what CPack's
    # holds, with the size counted as Debian's own tools count it, the KiB or part of one of each
    # file and one for anything else.
    deb=$(ls "$build"/cpack/exemplo_*.deb)
    rm -rf "$build/deb"
    dpkg-deb -R "$deb" "$build/deb"
    size=$(find "$build/deb" -mindepth 1 -path "$build/deb/DEBIAN" -prune -o -printf '%y %s\n' |
        awk '{ total += ($1 == "f") ? int(($2 + 1023) / 1024) : 1 } END { print total }')
    sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$build/deb/DEBIAN/control"
    dpkg-deb --root-owner-group -Zxz -b "$build/deb" "$dist/$(basename "$deb")" >/dev/null
}

# The machine's own, and arm64's, cross-built (scripts/build-arm64.sh says how), for a Raspberry
# Pi or an ARM laptop.
debian_package "$build" "$(dpkg --print-architecture)"
scripts/install-deps.sh arm64
debian_package "$build-arm64" arm64 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no version in $build/CPackConfig.cmake"
pack_sources "exemplo-$version-source" "$dist/exemplo-$version-source.tar.gz"

# The Windows archive, from the cross build: what CPack installs into it, packed again.
bash scripts/build-windows.sh
rm -rf "$windows_build/cpack"
(cd "$windows_build" && cpack -G ZIP -B "$windows_build/cpack")
zip=$(ls "$windows_build"/cpack/exemplo-*-windows-*.zip)
name=$(basename "$zip" .zip)
rm -rf "$windows_build/msi"
mkdir -p "$windows_build/msi"
(cd "$windows_build/msi" && cmake -E tar xf "$zip")
pack_zip "$windows_build/msi/$name" "$dist/$name.zip"

# The Windows Installer package: the archive's files, unpacked, installed by Windows Installer
# (packaging/windows/exemplo.wxs).
packaging/windows/make-msi.sh "$windows_build/msi/$name" "$version" "$dist/$name.msi"

# The web site's archive, when the project has a web build (or one was left in build-web/),
# with the licence and notices beside the site.
if [ -f scripts/build-web.sh ]; then
    bash scripts/build-web.sh
fi
if [ -d "$web_site" ]; then
    name=exemplo-$version-web
    rm -rf "$build/web"
    mkdir -p "$build/web"
    cp -R "$web_site" "$build/web/$name"
    # The site carries Exemplo's licence and the notices of Emscripten's runtime built into it.
    cp LICENSE "$build/web/$name/LICENSE.txt"
    cp packaging/web/THIRD-PARTY-NOTICES.txt "$build/web/$name/"
    # Every file of a site is data that a web server reads, whatever the build left it.
    find "$build/web/$name" -type d -exec chmod 0755 {} +
    find "$build/web/$name" -type f -exec chmod 0644 {} +
    pack_zip "$build/web/$name" "$dist/$name.zip"
fi

# The checksums, as sha256sum writes and checks them, in the order of the names whatever the
# locale.
(cd "$dist" && export LC_ALL=C && files=(*) && sha256sum -- "${files[@]}" >SHA256SUMS)

echo "Packages in dist/:"
ls -l "$dist"
