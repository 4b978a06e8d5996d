#!/usr/bin/env bash
# Makes Exemplo's Windows Installer package from the files of its Windows archive, with wixl:
#   make-msi.sh FOLDER VERSION OUTPUT.msi
# FOLDER holds what the archive's folder holds (exemplo.exe, README.txt, LICENSE.txt,
# THIRD-PARTY-NOTICES.txt). Each version gets a product code of its own, the same every time
# it is built, so that a newer version upgrades the installed one and the same version built
# twice is one product.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: make-msi.sh FOLDER VERSION OUTPUT.msi" >&2; exit 2; }
folder=$(realpath "$1")
version=$2
output=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Windows Installer compares the first three fields of a version, each a number.
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "make-msi: $version is not MAJOR.MINOR.PATCH" >&2; exit 2; }

# A name-based UUID (version 5's layout) from the upgrade code and the version.
upgrade_code=$(sed -n 's/.*UpgradeCode="\([^"]*\)".*/\1/p' "$here/exemplo.wxs")
hash=$(printf '%s' "$upgrade_code $version" | sha1sum)
product_code=$(printf '%s-%s-5%s-%x%s-%s' "${hash:0:8}" "${hash:8:4}" "${hash:13:3}" \
    $(( (0x${hash:16:1} & 0x3) | 0x8 )) "${hash:17:3}" "${hash:20:12}")

# wixl reads the files it packs by paths relative to the folder it runs in.
output=$(realpath "$output")
cd "$folder"
wixl --arch x64 -o "$output" \
    -D Version="$version" -D ProductCode="$product_code" \
    -D Files=. -D Icon="$(realpath --relative-to=. "$here/exemplo.ico")" \
    "$here/exemplo.wxs"
