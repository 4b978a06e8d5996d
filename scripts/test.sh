#!/usr/bin/env bash
# Builds Exemplo with warnings as errors and runs every test: handlers, frames rendered
# off-screen, and the real program driven in a private X server. Then the hardening runs:
# the same suites under the sanitizers, generated event sequences, and a soak.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run test harden
cmake -S . -B build -DEXEMPLO_WARNINGS_AS_ERRORS=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure

# AddressSanitizer and UndefinedBehaviorSanitizer on every suite, then a minute of fuzzing.
bash scripts/test-sanitized.sh 60

# A minute of the real program animating under input; the README shows a longer run.
bash scripts/soak.sh 60
