#!/usr/bin/env bash
# Installs the Debian packages that Exemplo needs, asking apt-get only for those that are
# missing (through sudo when not root). Usage: install-deps.sh [--missing] [GROUP...], where a
# group is run, test, windows, arm64, bench, harden, web, package, fresh or check; with none, run
# and test. With --missing it installs nothing: it names what is missing and how to install it,
# and fails if anything is.
# Every name exists in Debian 12 and 13 alike. A package named PACKAGE:ARCH is another
# processor's, beside the machine's own (multiarch): its architecture is added to dpkg first.
# With neither root nor sudo, it names the packages and fails before anything is built. apt's
# own output goes to a log that is shown only when the install fails.
set -euo pipefail

declare -A groups=(
    [run]="cmake g++ make pkg-config freeglut3-dev libgl-dev libgl1-mesa-dri xvfb xdotool x11-apps imagemagick"
    [test]="libgtest-dev libosmesa6-dev xvfb x11-utils x11-xkb-utils xkb-data libx11-dev libxtst-dev valgrind locales"
    [windows]="cmake make g++-mingw-w64-x86-64-posix dpkg-dev wine wine64"
    # The 64-bit ARM build: the cross compiler, qemu's user-mode emulation to run what it builds,
    # and arm64's own libraries to link and run against (GL drawn by Mesa, as on the machine).
    [arm64]="cmake make pkg-config dpkg-dev g++-aarch64-linux-gnu qemu-user freeglut3-dev:arm64 libgl-dev:arm64 libx11-dev:arm64 libgl1-mesa-dri:arm64 libglx-mesa0:arm64 libgtest-dev:arm64 libosmesa6-dev:arm64"
    [bench]="libbenchmark-dev gnuplot-nox libosmesa6-dev libx11-dev mesa-utils xvfb xdotool linux-perf"
    [harden]="clang libclang-rt-dev valgrind"
    [web]="cmake make emscripten node-acorn nodejs chromium fonts-dejavu-core firefox-esr webkit2gtk-driver node-ws xvfb xdotool x11-xserver-utils libgl1-mesa-dri"
    [package]="dpkg-dev file lintian desktop-file-utils man-db msitools wixl faketime zip diffoscope-minimal"
    [fresh]="mmdebstrap"
    # scripts/check.sh's tools, at the versions every contributor formats and tidies with:
    # Debian 12's default clang-format and clang-tidy (14) write otherwise than 19, which both
    # releases have. ESLint itself comes from npm, pinned in package.json.
    [check]="clang-format-19 clang-tidy-19 shellcheck npm"
)
# A package whose command is already on the PATH, from another packaging of it (Node.js's
# own npm, say), is not asked for: two would conflict.
declare -A commands=([npm]=npm)

only_name=false
if [ "${1:-}" = --missing ]; then
    only_name=true
    shift
fi
wanted=("$@")
[ ${#wanted[@]} -gt 0 ] || wanted=(run test)

missing=()
for group in "${wanted[@]}"; do
    [ -n "${groups[$group]+set}" ] || { echo "install-deps: no group '$group'" >&2; exit 2; }
    for package in ${groups[$group]}; do
        if [ -n "${commands[$package]+set}" ] && command -v "${commands[$package]}" >/dev/null; then
            continue
        fi
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' &&
            [[ " ${missing[*]} " != *" $package "* ]]; then
            missing+=("$package")
        fi
    done
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

# The other processors named, which dpkg must know before apt can find their packages.
architectures=()
for package in "${missing[@]}"; do
    architecture=${package#*:}
    if [ "$architecture" != "$package" ] && ! dpkg --print-foreign-architectures | grep -qx "$architecture" &&
        [[ " ${architectures[*]} " != *" $architecture "* ]]; then
        architectures+=("$architecture")
    fi
done

# What is missing, said with the commands that install it, run as root.
name_the_missing() {
    echo "install-deps: $1; as root, run:" >&2
    for architecture in "${architectures[@]}"; do
        echo "  dpkg --add-architecture $architecture" >&2
    done
    [ ${#architectures[@]} -eq 0 ] || echo "  apt-get update" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "  (or: bash scripts/install-deps.sh ${wanted[*]})" >&2
    exit 1
}

if $only_name; then
    name_the_missing "missing: ${missing[*]}"
fi
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    # One question for the password, if sudo asks any, before apt's output goes to the log.
    if ! command -v sudo >/dev/null || ! sudo true; then
        name_the_missing "installing packages needs root or sudo"
    fi
    as_root=(sudo)
fi

echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
# Other installs may hold apt's locks for a while; wait for them rather than fail.
apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900)
log=$(mktemp "${TMPDIR:-/tmp}/exemplo-apt.XXXXXX.log")
for architecture in "${architectures[@]}"; do
    echo "Adding the $architecture architecture to dpkg, for its libraries beside the machine's own"
    "${as_root[@]}" dpkg --add-architecture "$architecture"
done
# Only what the groups name and what that needs: what packages merely recommend (print and
# sound services, video codecs, documentation, debug symbols) builds and tests nothing here,
# and would be a third of the packages and of the time that installing them takes.
if ! { "${apt_get[@]}" update && "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    echo "install-deps: apt-get failed; its output is above and in $log" >&2
    exit 1
fi
rm -f "$log"
