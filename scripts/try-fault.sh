#!/usr/bin/env bash
# Puts one fault into the program for as long as a few test cases take: a sed expression applied
# to one file, committed or not (its changes of the moment are what is put back), what the file goes into rebuilt, the CTest cases named run, and the file put
# back and rebuilt, however the run ends. docs/testing.md, "Putting a fault in", says how to use it.
#   try-fault.sh [--target NATIVE-TARGET]... FILE SED-EXPRESSION CTEST-REGEX
# The site is rebuilt in build-web/ (made by scripts/build-web.sh) when FILE is under src/; the
# native tree build/ (configured with the site, as docs/web.md shows) when a case named is not a
# browser case: only the targets named with --target, or else all of it. Exit status: 0 when a
# case caught the fault (it failed), 1 when the fault passed every case run, 2 on a mistake.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=()
while [[ ${1:-} == --target ]]; do
    targets+=("$2")
    shift 2
done
if (($# != 3)); then
    sed -n '2,9s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
file=$1 expression=$2 cases=$3

mistake() { echo "try-fault: $*" >&2; exit 2; }
[[ -f $file ]] || mistake "$file is not a file"
[[ -d build-web/site && -f build/CTestTestfile.cmake ]] ||
    mistake "no site in build-web/ or no tree in build/: bash scripts/build-web.sh, then cmake -S . -B build -DEXEMPLO_WEB_SITE=\$PWD/build-web/site"
selected=$(ctest --test-dir build -N -R "$cases" | sed -n 's/^ *Test *#[0-9]*: //p')
[[ -n $selected ]] || mistake "no case is named by $cases"
native=$(ctest --test-dir build -N -R "$cases" -LE web | sed -n 's/^ *Test *#[0-9]*: //p')

rebuild() {
    if [[ $file == src/* ]]; then
        (source scripts/emscripten-env.sh >/dev/null && cmake --build build-web -j2 >build-web/fault.log 2>&1) ||
            { tail -20 build-web/fault.log >&2; return 1; }
    fi
    if [[ -n $native ]]; then
        cmake --build build -j2 ${targets[@]+"${targets[@]/#/--target=}"} >build/fault.log 2>&1 ||
            { tail -20 build/fault.log >&2; return 1; }
    fi
}

saved=$(mktemp "${TMPDIR:-/tmp}/try-fault.XXXXXX")
log=$(mktemp "${TMPDIR:-/tmp}/try-fault-ctest.XXXXXX")
cp -p -- "$file" "$saved"
faulted=false
# shellcheck disable=SC2317 # called by the trap
put_back() {
    cp -p -- "$saved" "$file"
    if cmp -s -- "$saved" "$file"; then
        rm -f -- "$saved"
    else
        echo "try-fault: $file could not be put back; it is kept in $saved" >&2
    fi
    rm -f -- "$log"
    # A newer time than the fault's, so that every build sees the file changed back.
    touch -- "$file"
    if $faulted; then
        echo "try-fault: $file put back; rebuilding" >&2
        rebuild || echo "try-fault: the rebuild after putting $file back failed" >&2
    fi
}
trap put_back EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

sed -i -E -e "$expression" -- "$file"
if cmp -s -- "$file" "$saved"; then
    mistake "the expression changed nothing in $file"
fi
faulted=true
echo "try-fault: the fault, in $file:"
diff -U0 -- "$saved" "$file" | sed -n '/^@@/,$p' || true
rebuild || mistake "the build with the fault failed (a fault the compiler catches)"

status=0
ctest --test-dir build -R "$cases" --output-on-failure >"$log" 2>&1 || status=$?
failed=$(sed -n -E '/tests FAILED:/,$s/^[[:space:]]*[0-9]+ - ([^ ]+) .*/  \1/p' "$log")
if [[ -n $failed ]]; then
    echo "try-fault: CAUGHT by:"
    echo "$failed"
    grep -E -A3 '^FAILED' "$log" | head -12 | sed 's/^/    /' || true
    exit 0
fi
if ((status != 0)); then
    cat "$log" >&2
    mistake "ctest failed without naming a case"
fi
echo "try-fault: PASSED every case run ($(wc -l <<<"$selected") cases): a hole, or a fault whose effect cannot be seen"
exit 1
