#!/usr/bin/env bash
# The web build's figures, the browser section of scripts/bench.sh's report, and a command of
# its own for measuring them alone. The site and the bare GLUT page (bench/web_bare_page.cpp),
# built in one tree with the same options: the program's files gzipped and their ratio, the
# JavaScript's raw size, the bytes transferred from the project's server, and over loads in
# headless Chromium the time to the first frame and the long tasks at load; then the page's
# console over a long run. With --before REV (as often as wanted), the site of that git
# revision too, built from a copy of it, as it was then.
# Prints Markdown on standard output.
# Usage: bench-web.sh [--quick] [--loads N] [--before REV]
#   --quick    one load of each page and short console spans: checks that all runs
#   --loads    N loads of each page (5 by default): a busy machine spreads the first frame widely
#   --before   also measure the site as git revision REV builds it (repeatable)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
export LC_ALL=C

loads=5
console_seconds=10
befores=()
while [ $# -gt 0 ]; do
    case $1 in
    --quick)
        loads=1 console_seconds=3
        ;;
    --loads)
        [[ ${2-} =~ ^[1-9][0-9]*$ ]] || { echo "bench-web: --loads needs a count" >&2; exit 2; }
        loads=$2
        shift
        ;;
    --before)
        [ $# -ge 2 ] || { echo "bench-web: --before needs a git revision" >&2; exit 2; }
        befores+=("$2")
        shift
        ;;
    *)
        echo "usage: $0 [--quick] [--loads N] [--before REV]" >&2
        exit 2
        ;;
    esac
    shift
done

source scripts/lib.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash scripts/build-web.sh >"$work/build" 2>&1 || { cat "$work/build" >&2; fail "the web build failed"; }
# The bare page takes the site's link options and page from the same tree (src/web/CMakeLists.txt);
# made whole each time, so that no file of an older build (an exemplo.wasm) is weighed with it.
rm -rf build-web/bare-page && mkdir build-web/bare-page
(source scripts/emscripten-env.sh && cmake --build build-web -j2 --target exemplo_bare_page) >"$work/bare" 2>&1 ||
    { cat "$work/bare" >&2; fail "the bare GLUT page did not build"; }
sites=("Bare GLUT page=build-web/bare-page" "Exemplo=build-web/site")
for before in "${befores[@]}"; do
    revision=$(git rev-parse --short "$before^{commit}") || fail "no git revision '$before'"
    mkdir "$work/$revision"
    git archive "$revision" | tar -x -C "$work/$revision"
    bash "$work/$revision/scripts/build-web.sh" >"$work/$revision.build" 2>&1 ||
        { cat "$work/$revision.build" >&2; fail "the web build of $revision failed"; }
    sites+=("Exemplo at $revision=$work/$revision/build-web/site")
done
node bench/web_first_frame.mjs "$loads" "${sites[@]}" >"$work/first-frame" || fail "the pages' figures failed"
node bench/web_console.mjs build-web/site "$console_seconds" >"$work/console" || fail "the web console's figures failed"

echo "The web build (\`scripts/build-web.sh\`) against a bare GLUT page built in the same tree with the"
echo "site's own link options and page (a 400×400 window with a depth buffer, a clear and a swap each"
echo "frame, a 50 ms clock that writes a number each tick, no fixed-function GL), served by"
echo "\`scripts/serve-site.mjs\` on 127.0.0.1, the pages taking turns: the program's files gzipped at"
echo "level 9; the bytes transferred at load, compressed as Chromium asks and without compression; the"
echo "time from navigation to the end of the task that drew the first frame, and the long tasks (over"
echo "50 ms, Chromium's \`longtask\` entries) from the start to a second after it, in headless Chromium"
echo "(WebGL through SwiftShader, on the CPU): each load in a fresh browser, which starts its WebGL for"
echo "the page, then each loaded again in one browser."
echo
cat "$work/first-frame"
echo
echo "The page's console over a long run, in the same browser: one line written through it, and the"
echo "work of the frame that shows it, with nothing, 10,000 and 100,000 lines written before; then the"
echo "main thread's busy share (Chromium's TaskDuration) over ${console_seconds} s while the small cubes"
echo "slide, on a fresh page and on the same page after 100,000 lines."
echo
cat "$work/console"
