#!/usr/bin/env bash
# Generates the locales that tests start the program in, from the sources of Debian's locales
# package, into a folder of the tests' own, which they name as LOCPATH: no test needs root or
# depends on the locales this machine happens to have.
#   make-test-locales.sh DIR NAME...     NAME as LANGUAGE_TERRITORY.CHARSET, e.g. pt_BR.ISO-8859-1
set -euo pipefail

dir=$1
shift
mkdir -p "$dir"
for name in "$@"; do
    # A path with a slash makes localedef write a folder of its own rather than into the archive.
    localedef --no-archive -i "${name%%.*}" -f "${name#*.}" "$dir/$name"
done
