#!/usr/bin/env bash
# Tries the Debian package as a user would, on a Debian machine where the README's test
# command has run (so dist/ holds the package and build/ the end-to-end tests), as root or
# as a user with sudo:
#   check-deb.sh [DEB]                  installs it with apt, checks what it brought and what
#                                       it holds, runs `exemplo` from the PATH in a private Xvfb
#                                       through the start-up tests, reads `man 6 exemplo`,
#                                       then removes and purges it and looks for leftovers
#   check-deb.sh --contents-only DEB    only what the file holds, without installing it
# DEB defaults to the package in dist/ for this machine's architecture. A package for another
# (arm64 on an amd64 machine, its libraries installed beside the machine's own) is run under
# qemu's user-mode emulation, and its libraries read through its own dynamic loader, emulated.
# Every check is run; the status is 1 if any failed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

# The tests that see the program start: its window, its help in each character set, GLUT's
# options. The package tests of the CMake build run the same ones (tests/package).
startup_tests='Smoke.*:Startup.*:*/HelpAtStart.*:*/CommandLine.*:*/HelpOnAConsole.*'
e2e_tests=${EXEMPLO_E2E_TESTS:-$PWD/build/tests/e2e/exemplo_e2e_tests}
# The icon sizes every desktop looks for; the package may hold more.
icon_sizes=(16 32 48 64 128 256)

source scripts/lib.sh

failures=0
# check WHAT COMMAND...: runs one check, says how it went and counts it if it failed.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAILED: $what" >&2
        failures=$((failures + 1))
    fi
}

mode=install
if [ "${1:-}" = --contents-only ]; then
    mode=contents
    shift
fi
if [ $# -eq 0 ]; then
    shopt -s nullglob
    debs=(dist/exemplo_*_"$(dpkg --print-architecture)".deb)
    shopt -u nullglob
    [ ${#debs[@]} -eq 1 ] || fail "dist/ holds ${#debs[@]} Debian packages for this machine, not one; scripts/package.sh makes it"
    set -- "${debs[0]}"
fi
[ $# -eq 1 ] || fail "usage: check-deb.sh [--contents-only] [DEB]"
[ -f "$1" ] || fail "$1: no such package; scripts/package.sh makes it"
deb=$(realpath "$1")

# What runs a program of the package's architecture here: nothing for the machine's own, qemu for
# another's.
architecture=$(dpkg-deb -f "$deb" Architecture)
launcher=()
if [ "$architecture" != "$(dpkg --print-architecture)" ]; then
    launcher=("qemu-$(dpkg-architecture -a"$architecture" -qDEB_HOST_GNU_CPU 2>/dev/null)")
    command -v "${launcher[0]}" >/dev/null || fail "a package for $architecture needs ${launcher[0]} to run here (scripts/install-deps.sh arm64)"
fi

# The libraries a program links and where they are found, as ldd lists them: for another
# architecture, its own dynamic loader asked under emulation.
linked_libraries() {
    if [ ${#launcher[@]} -eq 0 ]; then
        ldd "$1"
        return
    fi
    local loader
    loader=$(readelf -l "$1" | sed -n 's/.*Requesting program interpreter: \(.*\)]$/\1/p')
    "${launcher[@]}" "$loader" --list "$1"
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
apt_get() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/exemplo-check-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ---- What the package holds (under ROOT: where it was unpacked, or / once installed) ----

holds_every_file() {
    local root=$1 ok=0 file size
    for file in usr/bin/exemplo usr/share/applications/exemplo.desktop usr/share/man/man6/exemplo.6.gz \
        usr/share/doc/exemplo/README.md usr/share/doc/exemplo/LICENSE usr/share/doc/exemplo/copyright \
        usr/share/doc/exemplo/changelog.gz; do
        [ -s "$root/$file" ] || { echo "  /$file is missing or empty" >&2; ok=1; }
    done
    [ ! -f "$root/usr/bin/exemplo" ] || [ -x "$root/usr/bin/exemplo" ] || { echo "  /usr/bin/exemplo cannot be run" >&2; ok=1; }
    for size in "${icon_sizes[@]}"; do
        file=usr/share/icons/hicolor/${size}x${size}/apps/exemplo.png
        if [ ! -f "$root/$file" ]; then
            echo "  /$file is missing" >&2
            ok=1
        elif ! file -b "$root/$file" | grep -q "^PNG image data, $size x $size,"; then
            echo "  /$file is not a $size x $size PNG: $(file -b "$root/$file")" >&2
            ok=1
        fi
    done
    grep -q 'MIT' "$root/usr/share/doc/exemplo/copyright" 2>/dev/null || { echo "  the copyright file names no MIT licence" >&2; ok=1; }
    return $ok
}

# The processor the package says it is for is the one its program is built for, by the ELF
# header's machine number (62 x86-64, 183 AArch64): CPack takes the build machine's by itself.
is_labelled_for_its_program() {
    local -A machines=([amd64]=62 [arm64]=183) machine
    machine=$(od -An -tu2 -j18 -N2 "$1/usr/bin/exemplo" | tr -d ' ')
    [ -n "${machines[$architecture]+set}" ] || { echo "  no ELF machine known for $architecture" >&2; return 1; }
    [ "$machine" = "${machines[$architecture]}" ] ||
        { echo "  Architecture: $architecture, but the program is for ELF machine $machine" >&2; return 1; }
    echo "  Architecture: $architecture, the program's ($(file -b "$1/usr/bin/exemplo" | cut -d, -f2 | sed 's/^ //'))"
}

readme_leads_nowhere_dead() {
    tests/package/check-readme-links.sh "$1/usr/share/doc/exemplo/README.md"
}

# The packages that the program's libraries come from are exactly the package's Depends:
# none missing (the program would not start where they are not installed) and none more.
depends_on_what_it_links() {
    local binary=$1/usr/bin/exemplo ok=0 soname path owners
    local -a linked=()
    while read -r soname; do
        path=$(linked_libraries "$binary" | awk -v so="$soname" '$1 == so && $2 == "=>" { print $3 }')
        if [ -z "$path" ] || [ "$path" = "not" ]; then
            echo "  the program links $soname, which is not on this machine" >&2
            ok=1
            continue
        fi
        # "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6", or several packages before the path.
        owners=$(dpkg-query -S "*/$(basename "$(dirname "$path")")/$soname" 2>/dev/null |
            sed 's/: .*//' | tr ',' '\n' | sed 's/^ *//; s/:.*$//' | sort -u)
        [ -n "$owners" ] || { echo "  no package holds $path" >&2; ok=1; continue; }
        mapfile -t -O "${#linked[@]}" linked <<<"$owners"
    done < <(objdump -p "$binary" | awk '$1 == "NEEDED" && $2 !~ /^ld-linux/ { print $2 }')
    local wanted declared
    wanted=$(printf '%s\n' "${linked[@]}" | sort -u)
    declared=$(dpkg-deb -f "$deb" Depends | sed 's/[,|]/\n/g' | sed 's/(.*//; s/[[:space:]]//g; s/:any$//' | grep -v '^$' | sort -u)
    echo "  Depends: $(dpkg-deb -f "$deb" Depends)"
    local package
    for package in $(comm -23 <(echo "$wanted") <(echo "$declared")); do
        echo "  the program links a library of $package, but the package does not depend on it" >&2
        ok=1
    done
    for package in $(comm -13 <(echo "$wanted") <(echo "$declared")); do
        echo "  the package depends on $package, which holds none of the libraries the program links" >&2
        ok=1
    done
    return $ok
}

desktop_entry_is_valid() {
    local entry=$1/usr/share/applications/exemplo.desktop command
    desktop-file-validate "$entry" || return 1
    grep -qx 'Terminal=true' "$entry" || { echo "  the entry does not open a terminal" >&2; return 1; }
    grep -qx 'Icon=exemplo' "$entry" || { echo "  the entry's icon is not the package's" >&2; return 1; }
    command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ "$command" = exemplo ] || { echo "  the entry runs '$command', not exemplo" >&2; return 1; }
}

manual_page_reads_cleanly() {
    local page=$1/usr/share/man/man6/exemplo.6.gz
    MANWIDTH=80 man --warnings -l "$page" >"$work/man.txt" 2>"$work/man-warnings.txt" || return 1
    if [ -s "$work/man-warnings.txt" ]; then
        cat "$work/man-warnings.txt" >&2
        return 1
    fi
    # The licence's name alone: where the words break and hyphenate depends on man's locale.
    grep -q '^EXEMPLO(6)' "$work/man.txt" && grep -qw 'MIT' "$work/man.txt"
}

# Errors and warnings fail the check; notes are shown.
lintian_is_satisfied() {
    lintian --fail-on error,warning --display-info "$deb" 2>&1 | grep -v 'running with root privileges' | tee "$work/lintian.txt"
    local status=${PIPESTATUS[0]}
    echo "  lintian: $(grep -c '^E: ' "$work/lintian.txt" || true) errors, $(grep -c '^W: ' "$work/lintian.txt" || true) warnings, $(grep -c '^I: ' "$work/lintian.txt" || true) notes"
    return "$status"
}

check_contents() {
    local root=$1
    check "the package holds the program, its desktop entry, icons, manual page and documents" holds_every_file "$root"
    check "the package's architecture is its program's" is_labelled_for_its_program "$root"
    check "the README's links lead to what the package holds" readme_leads_nowhere_dead "$root"
    check "its dependencies are the packages of the libraries the program links" depends_on_what_it_links "$root"
    check "the desktop entry validates and opens exemplo in a terminal" desktop_entry_is_valid "$root"
    check "the manual page reads without warnings" manual_page_reads_cleanly "$root"
    check "lintian finds no error and no warning" lintian_is_satisfied
}

if [ "$mode" = contents ]; then
    dpkg-deb -x "$deb" "$work/root"
    check_contents "$work/root"
    [ "$failures" -eq 0 ] || fail "$failures checks failed"
    exit 0
fi

# ---- Installed, run, removed ----

installed_packages() {
    dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort
}

# apt knows a package installed from a file only while it is installed; dpkg purges it in
# whatever state it was left.
purge_exemplo() {
    "${as_root[@]}" dpkg --purge exemplo >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg could not purge exemplo"; }
}

if dpkg-query -W -f='${Status}' exemplo 2>/dev/null | grep -qv 'not-installed'; then
    echo "Purging the exemplo package found installed, to install it afresh"
    purge_exemplo
fi
installed_packages >"$work/before"
# The package's own folders, those that are not there yet, must go with it.
dpkg-deb -c "$deb" | awk '$1 ~ /^d/ { sub(/^\.\//, "/", $6); sub(/\/$/, "", $6); print $6 }' |
    while read -r dir; do [ -e "$dir" ] || echo "$dir"; done >"$work/new-dirs"

echo "Installing $deb"
# As a user does on a machine that may not have read the archive's lists for a while.
apt_get update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get update failed"; }
apt_get install -y "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get could not install the package"; }
installed_packages >"$work/after"
comm -13 "$work/before" "$work/after" | grep -vx exemplo >"$work/pulled" || true
echo "apt brought with it $(wc -l <"$work/pulled") packages: $(tr '\n' ' ' <"$work/pulled")"

# What apt may pull for exemplo: its dependencies and theirs, with what they recommend.
pulls_only_its_dependencies() {
    apt-cache depends --recurse --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances exemplo |
        sed -n 's/^ *[|]*[A-Za-z]*: <*\([^>]*\)>*$/\1/p; s/^\([^ ].*\)$/\1/p' | sed 's/:.*$//' | sort -u >"$work/closure"
    local stray
    stray=$(comm -23 "$work/pulled" "$work/closure")
    [ -z "$stray" ] || { echo "  apt installed packages that exemplo does not need: $(tr '\n' ' ' <<<"$stray")" >&2; return 1; }
}
check "apt brought only exemplo's dependencies" pulls_only_its_dependencies

# The tools of the checks below, if the test command did not leave them.
scripts/install-deps.sh package test

check_contents /

check "dpkg lists the files the package holds" diff <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' | sort) \
    <(dpkg-query -L exemplo | while read -r path; do [ -d "$path" ] || echo "$path"; done | sort)
check "exemplo is on the PATH" test "$(command -v exemplo)" = /usr/bin/exemplo

runs_from_the_path() {
    [ -x "$e2e_tests" ] || { echo "  $e2e_tests is missing; the README's test command builds it" >&2; return 1; }
    EXEMPLO_PROGRAM=$(command -v exemplo) EXEMPLO_LAUNCHER=${launcher[0]:+$(command -v "${launcher[0]}")} \
        "$e2e_tests" --gtest_filter="$startup_tests" --gtest_brief=1
}
check "exemplo from the PATH opens its window and writes its help (start-up tests)" runs_from_the_path

shows_its_manual_page() {
    MANWIDTH=80 man -P cat 6 exemplo >"$work/man-installed.txt" 2>&1 || { cat "$work/man-installed.txt" >&2; return 1; }
    { grep -q '^EXEMPLO(6)' "$work/man-installed.txt" && grep -Eq '^ +exemplo +- +a +coloured +cube' "$work/man-installed.txt"; } ||
        { head -n 12 "$work/man-installed.txt" >&2; return 1; }
}
check "man 6 exemplo shows the page" shows_its_manual_page

# ---- Removed and purged: nothing of it stays ----

dpkg-query -L exemplo | while read -r path; do [ -d "$path" ] || echo "$path"; done >"$work/files"
apt_get remove -y exemplo >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get could not remove exemplo"; }

nothing_left() {
    local path ok=0
    while read -r path; do
        { [ ! -e "$path" ] && [ ! -L "$path" ]; } || { echo "  $path is still there" >&2; ok=1; }
    done <"$1"
    return $ok
}
check "apt-get remove leaves none of its $(wc -l <"$work/files") files" nothing_left "$work/files"
check "exemplo is no longer on the PATH" bash -c '! command -v exemplo'
check "its manual page is gone" bash -c '! man -w 6 exemplo 2>/dev/null'

purge_exemplo
# The folders it brought are gone, unless a package installed since (a tool of these checks)
# holds them too.
folders_gone() {
    local dir ok=0
    while read -r dir; do
        [ ! -e "$dir" ] || dpkg-query -S "$dir" >/dev/null 2>&1 || { echo "  $dir is still there" >&2; ok=1; }
    done <"$work/new-dirs"
    return $ok
}
purged() {
    ! dpkg-query -W -f='${Status}\n' exemplo 2>/dev/null | grep -qv '^unknown ok not-installed$' &&
        ! compgen -G '/var/lib/dpkg/info/exemplo.*' >/dev/null && folders_gone
}
check "purging leaves no trace in dpkg's records nor any of its own folders" purged

# What apt brought for it is marked as installed automatically, so that apt takes it away
# again once nothing needs it.
marked_automatic() {
    local stray
    stray=$(comm -23 "$work/pulled" <(apt-mark showauto | sort))
    [ -z "$stray" ] || { echo "  apt keeps these as if asked for: $(tr '\n' ' ' <<<"$stray")" >&2; return 1; }
}
check "what apt brought goes with apt-get autoremove" marked_automatic

[ "$failures" -eq 0 ] || fail "$failures checks failed"
echo "check-deb: the package installs, runs and leaves cleanly"
