#!/usr/bin/env bash
# Soaks Exemplo: runs it in a private X server for SECONDS (default 60) with the figure
# turning, the cubes sliding and keys, buttons and resizes sent all along. Prints resident
# memory as it goes and fails if memory grows by 1 MiB or more after the warm-up, if an echo
# or trace line goes missing, if the trace leaves its range, or if a reset at the end does
# not bring back the first frame. Usage: soak.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
scripts/install-deps.sh run test
cmake -S . -B build -DEXEMPLO_BUILD_TESTS=ON -DEXEMPLO_REQUIRE_ALL_TESTS=ON -DEXEMPLO_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build -j2 --target exemplo_soak
exec build/tests/e2e/exemplo_soak "$seconds"
