#!/usr/bin/env bash
# Builds Exemplo with warnings as errors and runs every test: handlers, frames rendered
# off-screen, and the real program driven in a private X server; the same for the Windows
# program, cross-built here and run under Wine; the arm64 program, cross-built here and run under
# qemu; the web build in headless Chromium; the hardening runs (every suite under the sanitizers,
# generated event sequences, a soak). The
# benchmarks are built too and run once in their quickest form, so that they keep working;
# their figures are not judged.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each part says how long it took, so that a slow run shows where its time went (timed).
source scripts/lib.sh

# A part that waits on the clock more than it works runs beside one that keeps the processors
# busy: `beside NAME COMMAND...` starts it with its output kept in build/test-logs/NAME.log, and
# `after NAME` waits for it, then shows all it wrote and its time, and fails if it failed.
declare -A beside_pids=()
beside() {
    local name=$1
    shift
    mkdir -p build/test-logs
    (
        started=$SECONDS
        status=0
        "$@" || status=$?
        echo "test: $name took $((SECONDS - started)) s, beside the other parts"
        exit "$status"
    ) >"build/test-logs/$name.log" 2>&1 </dev/null &
    beside_pids[$name]=$!
}
after() {
    local status=0
    wait "${beside_pids[$1]}" || status=$?
    cat "build/test-logs/$1.log"
    [ "$status" -eq 0 ] || echo "test: $1 failed (status $status); its output is above" >&2
    return "$status"
}

# Every part's packages at once: one apt run, where each part asking for its own took three.
timed scripts/install-deps.sh run test windows arm64 bench harden web package

# The Windows program first: the native configure below names it, which adds its checks
# and the Wine run of the end-to-end tests (labels windows and wine).
timed bash scripts/build-windows.sh
# Likewise the web build: the configure names its site, which adds the browser tests (label web).
timed bash scripts/build-web.sh

# Likewise the arm64 build, with its unit and render suites, built for release with warnings as
# errors: the configure names its program, which adds the end-to-end tests under qemu (label arm64).
arm64_started=$SECONDS
timed bash scripts/build-arm64.sh --tests
arm64_seconds=$((SECONDS - arm64_started))

# The packages a user downloads, into dist/; the configure below names them, which adds
# their tests (label package): each unpacked into an empty folder and run from there.
timed bash scripts/package.sh

cmake -S . -B build -DEXEMPLO_BUILD_TESTS=ON -DEXEMPLO_REQUIRE_ALL_TESTS=ON -DEXEMPLO_WARNINGS_AS_ERRORS=ON -DEXEMPLO_BUILD_BENCHMARKS=ON \
    -DEXEMPLO_WINDOWS_PROGRAM="$PWD/build-windows/exemplo.exe" -DEXEMPLO_ARM64_PROGRAM="$PWD/build-arm64/exemplo" \
    -DEXEMPLO_PACKAGE_DIR="$PWD/dist" \
    -DEXEMPLO_WEB_SITE="$PWD/build-web/site"
timed cmake --build build -j"$(nproc)"

failed=0
# Two minutes of the real program animating under input (docs/testing.md shows a longer run),
# beside the browser suite: the soak waits on the program's clock. Its warm-up is half the run:
# on a busy machine the heaps take longer than the half minute they need on a quiet one to settle.
beside soak scripts/soak.sh 120
# The browser suite: each engine's cases take turns in one browser, and the three engines run
# side by side. Two would keep both processors busy too, but each case also waits on the
# program's clock: three at a time took 390 s where two took 432 on a quiet machine.
timed ctest --test-dir build --output-on-failure -L web -j3 || failed=1

# The benchmarks, built and run once in their quickest form so that they keep working; their
# figures are not judged. They mostly wait on the program's clock, so they run beside what
# keeps the processors busy; they build the web site anew, so not beside the browser suite.
# shellcheck disable=SC2317 # called through beside
quick_benchmarks() {
    if bash scripts/bench.sh --quick --build-dir build >build/bench-quick.log 2>&1; then
        echo "Benchmarks built and run once: build/bench/report.md"
    else
        cat build/bench-quick.log
        echo "test: the quick benchmark run failed"
        return 1
    fi
}
beside benchmarks quick_benchmarks
# AddressSanitizer and UndefinedBehaviorSanitizer on every suite. Not beside the other
# suites: both keep the processors busy (a build, X servers, Wine), and side by side they
# took longer than one after the other. The soak's two minutes may still be running: on a
# quick machine the browser suite ends first, and the sanitized build need not wait for it.
timed bash scripts/test-sanitized.sh 0 || failed=1
after soak || failed=1
# Then its minute of fuzzing, which keeps one processor busy, beside the other suites, which
# leave one idle for much of their time (the Wine tests take turns on their prefixes). They
# yield to it (nice), so that the fuzzer keeps most of its processor. Four at a time: each
# end-to-end test has an X server of its own. CTest's summary is followed only by what ran
# beside it and the total.
beside fuzzing bash scripts/fuzz-events.sh 60
timed nice -n 10 ctest --test-dir build --output-on-failure -LE 'web|arm64' -j4 || failed=1
after fuzzing || failed=1
after benchmarks || failed=1
# The arm64 program as a part of its own, its time on a line of its own: its unit and render
# suites under qemu, then the end-to-end tests and its package's under qemu (label arm64), four
# at a time, as the native ones: each waits on the emulated program's clock as much as it works.
# shellcheck disable=SC2317 # called through timed
arm64_part() {
    local status=0
    ctest --test-dir build-arm64 --output-on-failure -L 'unit|render' -j2 || status=1
    ctest --test-dir build --output-on-failure -L arm64 -j4 || status=1
    return "$status"
}
arm64_started=$SECONDS
timed arm64_part || failed=1
arm64_seconds=$((arm64_seconds + SECONDS - arm64_started))
echo "test: the whole command took $SECONDS s, $((SECONDS - arm64_seconds)) s without the arm64 build and part ($arm64_seconds s)"
exit "$failed"
