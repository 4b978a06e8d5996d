#!/usr/bin/env bash
# Cross-builds Exemplo for 64-bit ARM Linux (Debian's arm64: a Raspberry Pi 4 or 5, an ARM laptop)
# with Debian's cross compiler, against arm64's libraries installed beside the machine's own
# (the arm64 group of install-deps.sh). Leaves build-arm64/exemplo, which runs here under qemu's
# user-mode emulation: qemu-aarch64 build-arm64/exemplo.
#   build-arm64.sh           the program
#   build-arm64.sh --tests   the program and its unit and render suites, which CTest runs under
#                            qemu (ctest --test-dir build-arm64 -L 'unit|render')
# Built for release with warnings as errors, as the Windows program is: the tests too, so that a
# warning only an optimizing build gives is seen.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

out=$PWD/build-arm64
tests=OFF
case ${1:-} in
'') ;;
--tests) tests=ON ;;
*) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

scripts/install-deps.sh arm64
mkdir -p "$out"
# The same sources make the same program wherever they are built: no build path in what is
# compiled (docs/packaging.md).
cmake -S . -B "$out" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$PWD/=" \
    -DEXEMPLO_BUILD_TESTS="$tests" \
    -DEXEMPLO_WARNINGS_AS_ERRORS=ON >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log" >&2; echo "build-arm64: the configure failed" >&2; exit 1; }
if [ "$tests" = ON ]; then
    cmake --build "$out" -j"$jobs"
else
    cmake --build "$out" --target exemplo -j"$jobs"
fi
echo "arm64 program: $out/exemplo"
