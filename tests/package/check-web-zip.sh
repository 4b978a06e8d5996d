#!/usr/bin/env bash
# Checks the web site's archive: one folder, the site, beside which lie Exemplo's licence and
# the notices of Emscripten's runtime as the sources keep them; in the archive every file is
# data that a web server reads (0644), every folder 0755.
#   check-web-zip.sh ZIP FOLDER SOURCE_DIR      FOLDER: where unpack.sh unpacked ZIP
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: check-web-zip.sh ZIP FOLDER SOURCE_DIR" >&2; exit 2; }
zip=$1
folder=$2
source_dir=$3

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/lib.sh"

top=$(cd "$folder" && ls -A)
{ [ "$(wc -l <<<"$top")" -eq 1 ] && [ -d "$folder/$top" ]; } || fail "the archive does not hold one folder but: $top"
[ -f "$folder/$top/index.html" ] || fail "$top holds no index.html"
for pair in LICENSE:LICENSE.txt packaging/web/THIRD-PARTY-NOTICES.txt:THIRD-PARTY-NOTICES.txt; do
    cmp -s "$folder/$top/${pair##*:}" "$source_dir/${pair%%:*}" || fail "$top has no ${pair##*:} that is ${pair%%:*} of the sources"
done

# The modes as the archive records them, whatever the umask of whoever unpacks it.
wrong=$(cmake -E tar tvf "$zip" | awk '($1 ~ /^d/ && $1 != "drwxr-xr-x") || ($1 ~ /^-/ && $1 != "-rw-r--r--") { print $1, $NF }')
[ -z "$wrong" ] || fail "entries without the mode of their kind (files 0644, folders 0755): $wrong"
echo "$top: the site, LICENSE.txt and THIRD-PARTY-NOTICES.txt; files 0644, folders 0755"
