#!/usr/bin/env bash
# Lets libFuzzer generate event sequences for a while against the sanitized build that
# scripts/test-sanitized.sh made (build-asan/), and fails on a sequence that breaks a rule or
# on any sanitizer report. Usage: fuzz-events.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."

[[ $# -eq 1 && $1 =~ ^[0-9]+$ && $1 -gt 0 ]] || { echo "usage: fuzz-events.sh SECONDS (more than 0)" >&2; exit 2; }
fuzz_seconds=$1
fuzzer=build-asan/tests/fuzz/event_fuzzer
fuzz_work="$PWD/build-asan/fuzz"
[ -x "$fuzzer" ] || { echo "fuzz-events: no $fuzzer; bash scripts/test-sanitized.sh 0 builds it" >&2; exit 2; }

# New sequences go to a scratch folder; the stored corpus is only read. A sequence that
# breaks a rule is left in $fuzz_work as crash-*, to be added to tests/fuzz/corpus once fixed.
rm -rf "$fuzz_work"
mkdir -p "$fuzz_work/new"
# Any report ends the fuzzer with an error, the report at the end of its log.
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"

echo "Fuzzing event sequences for ${fuzz_seconds}s"
if ! "$fuzzer" -max_total_time="$fuzz_seconds" -max_len=1024 -print_final_stats=1 \
    -artifact_prefix="$fuzz_work/" "$fuzz_work/new" tests/fuzz/corpus >"$fuzz_work/fuzzer.log" 2>&1; then
    tail -n 40 "$fuzz_work/fuzzer.log" >&2
    echo "fuzz-events: the fuzzer found an event sequence that breaks a rule, or a sanitizer report (above)" >&2
    exit 1
fi
grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$fuzz_work/fuzzer.log" || true
