#!/usr/bin/env bash
# Makes Exemplo's Windows Installer package from the files of its Windows archive, with wixl:
#   make-msi.sh FOLDER VERSION OUTPUT.msi
# FOLDER holds what the archive's folder holds (exemplo.exe, README.txt, LICENSE.txt,
# THIRD-PARTY-NOTICES.txt). Each version gets a product code of its own, the same every time
# it is built, so that a newer version upgrades the installed one and the same version built
# twice is one product; the same files make the same bytes (docs/packaging.md).
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: make-msi.sh FOLDER VERSION OUTPUT.msi" >&2; exit 2; }
folder=$(realpath "$1")
version=$2
output=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Windows Installer compares the first three fields of a version, each a number.
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "make-msi: $version is not MAJOR.MINOR.PATCH" >&2; exit 2; }

# name_uuid TEXT: a name-based UUID (version 5's layout) from TEXT, the same for the same text.
name_uuid() {
    local hash
    hash=$(printf '%s' "$1" | sha1sum)
    printf '%s-%s-5%s-%x%s-%s' "${hash:0:8}" "${hash:8:4}" "${hash:13:3}" \
        $(((0x${hash:16:1} & 0x3) | 0x8)) "${hash:17:3}" "${hash:20:12}"
}

# The product code, from the upgrade code and the version.
upgrade_code=$(sed -n 's/.*UpgradeCode="\([^"]*\)".*/\1/p' "$here/exemplo.wxs")
product_code=$(name_uuid "$upgrade_code $version")
# The package code, which Windows Installer asks to differ between any two packages that are
# not the same bytes, from the version and all that goes in: the files, the WiX source, the
# icon and the wixl that builds it. wixl itself would draw one at random.
content=$(
    cd "$folder"
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
    sha256sum "$here/exemplo.wxs" "$here/exemplo.ico" | cut -d ' ' -f 1
    wixl --version
)
package_code=$(name_uuid "$product_code $content")

# wixl reads the files it packs by paths relative to the folder it runs in.
output=$(realpath "$output")
cd "$folder"
# The package's summary says when it was made: wixl takes the clock, which stops for it at
# the commit's time (SOURCE_DATE_EPOCH) as every package's files have it, or else at the
# build's.
made=$(date -u -d "@${SOURCE_DATE_EPOCH:-$(date +%s)}" '+%Y-%m-%d %H:%M:%S')
TZ=UTC faketime -f "$made" wixl --arch x64 -o "$output" \
    -D Version="$version" -D ProductCode="$product_code" \
    -D Files=. -D Icon="$(realpath --relative-to=. "$here/exemplo.ico")" \
    "$here/exemplo.wxs"
# msibuild sets the summary's subject, author, template and package code at once; the first
# three are left as wixl wrote them.
summary=$(msiinfo suminfo "$output")
msibuild "$output" -s "$(sed -n 's/^Subject: //p' <<<"$summary")" "$(sed -n 's/^Author: //p' <<<"$summary")" \
    "$(sed -n 's/^Template: //p' <<<"$summary")" "{${package_code^^}}"
