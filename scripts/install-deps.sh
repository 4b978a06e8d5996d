#!/usr/bin/env bash
# Installs the Debian packages that Exemplo needs, asking apt-get only for those that are
# missing (through sudo when not root). Usage: install-deps.sh [GROUP...], where a group is
# run, test, windows, bench, harden, web or package; with none, run and test.
# apt's own output goes to a log that is shown only when the install fails.
set -euo pipefail

declare -A groups=(
    [run]="cmake g++ make pkg-config freeglut3-dev libgl-dev libgl1-mesa-dri xvfb xdotool x11-apps imagemagick"
    [test]="libgtest-dev libosmesa6-dev xvfb x11-utils libx11-dev libxtst-dev"
    [windows]="cmake make g++-mingw-w64-x86-64-posix dpkg-dev wine wine64"
    [bench]="libbenchmark-dev gnuplot-nox libosmesa6-dev libx11-dev mesa-utils xvfb xdotool linux-perf"
    [harden]="clang libclang-rt-14-dev valgrind"
    [web]="cmake make emscripten node-acorn nodejs chromium fonts-dejavu-core"
    [package]="dpkg-dev file lintian desktop-file-utils man-db"
)

wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=(run test)

missing=()
for group in "${wanted[@]}"; do
    [ -n "${groups[$group]+set}" ] || { echo "install-deps: no group '$group'" >&2; exit 2; }
    for package in ${groups[$group]}; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' &&
            [[ " ${missing[*]} " != *" $package "* ]]; then
            missing+=("$package")
        fi
    done
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

log=$(mktemp "${TMPDIR:-/tmp}/exemplo-apt.XXXXXX.log")
echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
if ! { "${as_root[@]}" apt-get update &&
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y "${missing[@]}"; } \
    >"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    echo "install-deps: apt-get failed; its output is above and in $log" >&2
    exit 1
fi
rm -f "$log"
