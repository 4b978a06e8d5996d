#!/usr/bin/env bash
# Checks the packages against dist/SHA256SUMS as a user checks a download, from inside the
# folder, and that the sums name every package there and nothing else.
#   check-sums.sh DIST
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: check-sums.sh DIST" >&2; exit 2; }
cd "$1"
[ -f SHA256SUMS ] || { echo "check-sums: no SHA256SUMS in $1; scripts/package.sh writes it" >&2; exit 1; }
sha256sum --strict -c SHA256SUMS
named=$(sed 's/^[0-9a-f]\{64\}  //' SHA256SUMS | LC_ALL=C sort)
present=$(find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort)
[ "$named" = "$present" ] ||
    { echo "check-sums: SHA256SUMS names $(tr '\n' ' ' <<<"$named")but $1 holds $(tr '\n' ' ' <<<"$present")" >&2; exit 1; }
