#!/usr/bin/env bash
# Checks an unpacked Windows archive: one folder holding exemplo.exe, README.txt, LICENSE.txt
# and THIRD-PARTY-NOTICES.txt and nothing else, each text with CR LF: the licence and the
# notices of what is built into the program as the sources keep them, and a README whose
# links lead to what the folder holds.
#   check-windows-zip.sh FOLDER SOURCE_DIR
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: check-windows-zip.sh FOLDER SOURCE_DIR" >&2; exit 2; }
folder=$1
source_dir=$2

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/lib.sh"

top=$(cd "$folder" && ls -A)
{ [ "$(wc -l <<<"$top")" -eq 1 ] && [ -d "$folder/$top" ]; } || fail "the archive does not hold one folder but: $top"
contents=$(cd "$folder/$top" && find . -mindepth 1 | sed 's|^\./||' | sort)
expected=$(printf '%s\n' LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt exemplo.exe)
[ "$contents" = "$expected" ] || fail "$top holds $(tr '\n' ' ' <<<"$contents"), not $(tr '\n' ' ' <<<"$expected")"

for text in README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    # Every line ends in CR LF.
    if grep -q $'[^\r]$' "$folder/$top/$text" || grep -q $'^$' "$folder/$top/$text"; then
        fail "$text has lines that do not end in CR LF"
    fi
done
for pair in LICENSE:LICENSE.txt packaging/windows/THIRD-PARTY-NOTICES.txt:THIRD-PARTY-NOTICES.txt; do
    cmp -s <(tr -d '\r' <"$folder/$top/${pair##*:}") "$source_dir/${pair%%:*}" ||
        fail "${pair##*:} is not ${pair%%:*} of the sources"
done
"$(dirname "${BASH_SOURCE[0]}")/check-readme-links.sh" "$folder/$top/README.txt"
echo "$top: exemplo.exe, README.txt, LICENSE.txt and THIRD-PARTY-NOTICES.txt with CR LF"
