#!/usr/bin/env bash
# Builds Exemplo with warnings as errors and runs every test: handlers, frames rendered
# off-screen, and the real program driven in a private X server; then the same for the
# Windows program, cross-built here and run under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run test windows

# The Windows program first: the native configure below names it, which adds its checks
# and the Wine run of the end-to-end tests (labels windows and wine).
bash scripts/build-windows.sh

cmake -S . -B build -DEXEMPLO_WARNINGS_AS_ERRORS=ON -DEXEMPLO_WINDOWS_PROGRAM="$PWD/build-windows/exemplo.exe"
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure
