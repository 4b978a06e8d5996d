#!/usr/bin/env bash
# Builds Exemplo and its tests with AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# into build-asan/), runs every suite there, then lets libFuzzer generate event sequences
# for a while (scripts/fuzz-events.sh). Any sanitizer report fails the run, the program's own
# included when a test started it. Usage: test-sanitized.sh [FUZZ_SECONDS]   (default 60; 0
# skips the fuzzer)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

fuzz_seconds=${1:-60}
build='build-asan'
reports="$PWD/$build/sanitizer-reports"

scripts/install-deps.sh run test harden
CC=clang CXX=clang++ cmake -S . -B "$build" -DEXEMPLO_WARNINGS_AS_ERRORS=ON -DEXEMPLO_REQUIRE_ALL_TESTS=ON -DEXEMPLO_SANITIZE=ON -DEXEMPLO_FUZZER=ON
cmake --build "$build" -j2

# Reports go to files rather than to standard error, where the end-to-end tests would
# not see them: the program runs there as a child whose stderr a test reads or ignores.
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"

failed=0
ctest --test-dir "$build" --output-on-failure -j2 -LE e2e || failed=1

# Mesa unloads its DRI driver before the leak check at exit, and an unloaded library's
# leaks cannot be told from anyone else's. Preloaded, it stays, and the suppressions name it.
# The machine's own Mesa: beside arm64's (the arm64 build's libraries), the name alone is
# ambiguous to dpkg.
dri_driver=$(dpkg -L "libgl1-mesa-dri:$(dpkg --print-architecture)" | grep '/swrast_dri\.so$' | head -n 1)
[ -n "$dri_driver" ] || fail "no swrast_dri.so in the machine's libgl1-mesa-dri"
LD_PRELOAD="$dri_driver" ctest --test-dir "$build" --output-on-failure -j2 -L e2e || failed=1

if [ -n "$(ls -A "$reports")" ]; then
    for report in "$reports"/*; do
        echo "== $report" >&2
        cat "$report" >&2
    done
    echo "test-sanitized: the sanitizers reported the errors above" >&2
    failed=1
fi
if [ "$fuzz_seconds" -gt 0 ]; then
    bash scripts/fuzz-events.sh "$fuzz_seconds" || failed=1
fi
exit "$failed"
