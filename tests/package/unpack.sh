#!/usr/bin/env bash
# Unpacks a package into an empty folder, as a user would before running what it holds:
#   unpack.sh ARCHIVE FOLDER     a .deb's files (dpkg-deb -x) or a .zip's, FOLDER made afresh
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: unpack.sh ARCHIVE FOLDER" >&2; exit 2; }
archive=$1
folder=$2
[ -f "$archive" ] || { echo "unpack: $archive is missing; scripts/package.sh makes it" >&2; exit 1; }

rm -rf "$folder"
mkdir -p "$folder"
case "$archive" in
*.deb) dpkg-deb -x "$archive" "$folder" ;;
*.zip) (cd "$folder" && cmake -E tar xf "$(realpath "$archive")") ;;
*)
    echo "unpack: $archive is neither a .deb nor a .zip" >&2
    exit 2
    ;;
esac
echo "$archive unpacked into $folder"
