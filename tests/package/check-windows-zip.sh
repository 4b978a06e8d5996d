#!/usr/bin/env bash
# Checks an unpacked Windows archive: one folder holding exemplo.exe, README.txt and
# LICENSE.txt and nothing else, the texts being the project's README and licence with CR LF.
#   check-windows-zip.sh FOLDER SOURCE_DIR
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: check-windows-zip.sh FOLDER SOURCE_DIR" >&2; exit 2; }
folder=$1
source_dir=$2

fail() {
    echo "check-windows-zip: $*" >&2
    exit 1
}

top=$(cd "$folder" && ls -A)
[ "$(wc -l <<<"$top")" -eq 1 ] && [ -d "$folder/$top" ] || fail "the archive does not hold one folder but: $top"
contents=$(cd "$folder/$top" && find . -mindepth 1 | sed 's|^\./||' | sort)
[ "$contents" = "$(printf '%s\n' LICENSE.txt README.txt exemplo.exe)" ] ||
    fail "$top holds $(echo $contents), not exemplo.exe, README.txt and LICENSE.txt"

for pair in README.md:README.txt LICENSE:LICENSE.txt; do
    source=$source_dir/${pair%%:*}
    text=$folder/$top/${pair##*:}
    # Every line ends in CR LF, and without the CRs it is the project's own text.
    if grep -q $'[^\r]$' "$text" || grep -q $'^$' "$text"; then
        fail "${pair##*:} has lines that do not end in CR LF"
    fi
    cmp -s <(tr -d '\r' <"$text") "$source" || fail "${pair##*:} is not ${pair%%:*} of the sources"
done
echo "$top: exemplo.exe, README.txt and LICENSE.txt with CR LF"
