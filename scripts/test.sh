#!/usr/bin/env bash
# Builds Exemplo with warnings as errors and runs every test: handlers, frames rendered
# off-screen, and the real program driven in a private X server; the same for the Windows
# program, cross-built here and run under Wine; the web build in headless Chromium; the
# hardening runs (every suite under the sanitizers, generated event sequences, a soak). The
# benchmarks are built too and run once in their quickest form, so that they keep working;
# their figures are not judged.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each part says how long it took, so that a slow run shows where its time went.
timed() {
    local started=$SECONDS
    "$@"
    echo "test: $* took $((SECONDS - started)) s"
}

timed scripts/install-deps.sh run test windows bench harden

# The Windows program first: the native configure below names it, which adds its checks
# and the Wine run of the end-to-end tests (labels windows and wine).
timed bash scripts/build-windows.sh
# Likewise the web build: the configure names its site, which adds the browser tests (label web).
timed bash scripts/build-web.sh

# The packages a user downloads, into dist/; the configure below names them, which adds
# their tests (label package): each unpacked into an empty folder and run from there.
timed bash scripts/package.sh

cmake -S . -B build -DEXEMPLO_BUILD_TESTS=ON -DEXEMPLO_REQUIRE_ALL_TESTS=ON -DEXEMPLO_WARNINGS_AS_ERRORS=ON -DEXEMPLO_BUILD_BENCHMARKS=ON \
    -DEXEMPLO_WINDOWS_PROGRAM="$PWD/build-windows/exemplo.exe" -DEXEMPLO_PACKAGE_DIR="$PWD/dist" \
    -DEXEMPLO_WEB_SITE="$PWD/build-web/site"
timed cmake --build build -j"$(nproc)"

started=$SECONDS
bash scripts/bench.sh --quick --build-dir build >build/bench-quick.log 2>&1 ||
    { cat build/bench-quick.log >&2; echo "test: the quick benchmark run failed" >&2; exit 1; }
echo "Benchmarks built and run once: build/bench/report.md ($((SECONDS - started)) s)"

# AddressSanitizer and UndefinedBehaviorSanitizer on every suite, then a minute of fuzzing.
timed bash scripts/test-sanitized.sh 60

# Two minutes of the real program animating under input; docs/testing.md shows a longer run. Its
# warm-up is half the run: on a machine busy with other builds the heaps take longer than the
# half minute they need on a quiet one to settle.
timed bash scripts/soak.sh 120

# The browser suite first, two at a time: each browser keeps about a core busy (a software
# renderer draws its pictures), so that more at once only slows the suite down.
timed ctest --test-dir build --output-on-failure -L web -j2
# Last, so that CTest's summary is the last word of the run; two at a time too: each end-to-end
# test has an X server of its own, and the Wine tests take turns among themselves.
ctest --test-dir build --output-on-failure -LE web -j2
