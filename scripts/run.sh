#!/usr/bin/env bash
# Builds Exemplo and starts it: in its window when there is a screen, otherwise as a
# recorded tour in a private X server (scripts/tour.sh), which leaves a GIF and a transcript.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/install-deps.sh run
# Same build folder as scripts/test.sh, so each reuses what the other has built. A new
# folder starts without the tests, whose packages running does not need; one that
# scripts/test.sh has configured keeps them.
tests=()
[ -f build/CMakeCache.txt ] || tests=(-DEXEMPLO_BUILD_TESTS=OFF)
cmake -S . -B build "${tests[@]}"
cmake --build build --target exemplo -j"$(nproc)"

if [ -n "${DISPLAY:-}" ]; then
    exec build/exemplo "$@"
fi
exec scripts/tour.sh "$@"
