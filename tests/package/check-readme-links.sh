#!/usr/bin/env bash
# Checks that a README, as a package holds it, leads nowhere dead: every link or picture with
# a relative target names a file or folder beside it in the unpacked package. Web addresses
# are left alone, and so is a target's #anchor.
#   check-readme-links.sh README
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: check-readme-links.sh README" >&2; exit 2; }
readme=$1
[ -f "$readme" ] || { echo "check-readme-links: $readme is missing" >&2; exit 1; }
folder=$(dirname "$readme")

dead=0
links=0
while read -r target; do
    links=$((links + 1))
    case "$target" in
    *:*) continue ;;
    esac
    path=${target%%#*}
    [ -z "$path" ] || [ -e "$folder/$path" ] || { echo "check-readme-links: $(basename "$readme") links to $target, which the package does not hold" >&2; dead=$((dead + 1)); }
done < <(tr -d '\r' <"$readme" | grep -o '\]([^)]*)' | sed 's/^](\(.*\))$/\1/')

[ "$dead" -eq 0 ] || exit 1
echo "$(basename "$readme"): its $links links lead to what the package holds"
