#!/usr/bin/env bash
# Builds Exemplo for the browser with Debian's Emscripten, from the same CMakeLists, into
# build-web/; the site, ready for any static host or to open from disk, is build-web/site/
# (index.html, exemplo.js with the WebAssembly inside, the icons, the manifests and the service
# worker). Installs what it needs (the web group of install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh web
source scripts/emscripten-env.sh

mkdir -p build-web
log=build-web/build.log
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DEXEMPLO_BUILD_TESTS=OFF \
    -DEXEMPLO_WARNINGS_AS_ERRORS=ON >"$log" 2>&1 ||
    { cat "$log" >&2; echo "build-web: the configure failed" >&2; exit 1; }
# Made whole each time, so that nothing an older build left there is published with it.
rm -rf build-web/site
cmake --build build-web -j2 >>"$log" 2>&1 ||
    { cat "$log" >&2; echo "build-web: the build failed" >&2; exit 1; }
echo "The site: $PWD/build-web/site/ ($(cd build-web/site && echo *))"
