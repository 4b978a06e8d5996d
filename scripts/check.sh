#!/usr/bin/env bash
# The check to run before each commit, and the first step of CI (.ci/run): the formatter,
# clang-tidy, shellcheck and ESLint on the tracked sources, the controls' copies against their
# table, then a release build of all of it with warnings as errors and the unit and render
# suites. A few minutes on a 2-core machine. What a tool finds is printed as FILE:LINE: and the
# check fails at the end, after every step has run.
#   check.sh [--install]
# What the check needs and the machine lacks is named, with the command that installs it; it is
# installed (install-deps.sh) only when asked with --install, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --install ]; then
    scripts/install-deps.sh run test check
else
    scripts/install-deps.sh --missing run test check
fi

build='build-check'
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
failed=()

# step NAME COMMAND...: one step, its time said; a failure is noted and the next step runs.
step() {
    local name=$1 started=$SECONDS
    shift
    echo "== $name"
    if "$@"; then
        echo "   $name: fine ($((SECONDS - started)) s)"
    else
        echo "   $name: FAILED ($((SECONDS - started)) s)"
        failed+=("$name")
    fi
}

# The tracked files that match the patterns, NUL-separated.
tracked() {
    git ls-files -z -- "$@"
}

formatting() {
    tracked '*.cpp' '*.h' | xargs -0 clang-format-19 --dry-run --Werror
}

# Without precompiled headers: clang-tidy reads this build's compile commands, and cannot read
# the one GCC makes for the tests (clang takes it for its own, and fails). Built for release, as
# the packages are: some of the compiler's warnings come only from an optimizing build.
configure() {
    mkdir -p "$build"
    cmake -S . -B "$build" -DEXEMPLO_BUILD_TESTS=ON -DEXEMPLO_REQUIRE_ALL_TESTS=ON -DEXEMPLO_WARNINGS_AS_ERRORS=ON \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
        >"$build/check-configure.log" 2>&1 ||
        { cat "$build/check-configure.log"; return 1; }
}

# clang-tidy on src/: the files the native build compiles with the build's own commands
# (compile_commands.json); the Windows and web builds' own files with their compilers' targets,
# where their toolchains are installed (scripts/install-deps.sh windows, web), and the build's
# warnings, which clang then reports too.
# clang-tidy's count of what it passed over (the system headers'), and its progress, are noise.
without_noise() {
    grep -v -E 'warnings? generated\.$|^\[[0-9]+/[0-9]+\] Processing file' || true
}

tidy() {
    local ok=0 sysroot flags warnings='-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion'
    local -a native=() windows=() web=()
    local file
    while IFS= read -r -d '' file; do
        case $file in
        src/console/console_windows.cpp) windows+=("$file") ;;
        src/console/console_web.cpp | src/web/layer_platform_web.cpp | src/web/web_input.cpp | src/web/web_exit.cpp) web+=("$file") ;;
        *) native+=("$file") ;;
        esac
    done < <(tracked 'src/*.cpp')
    # The compile commands are GCC's, with options of GCC's own that clang does not know.
    printf '%s\0' "${native[@]}" | xargs -0 -n 1 -P "$jobs" clang-tidy-19 --quiet -p "$build" \
        --extra-arg=-Wno-unknown-warning-option 2> >(without_noise >&2) || ok=1
    if [ -d /usr/x86_64-w64-mingw32/include ]; then
        # shellcheck disable=SC2086 # the warnings, one word each
        clang-tidy-19 --quiet "${windows[@]}" -- --target=x86_64-w64-mingw32 -std=c++20 -Isrc $warnings \
            2> >(without_noise >&2) || ok=1
    else
        echo "   (the Windows files unchecked: no MinGW-w64 here)"
    fi
    if command -v em++ >/dev/null; then
        # emcc's own flags for clang, less those for its LLVM back end, which clang-tidy lacks.
        flags=$(NODE_PATH=/usr/share/nodejs em++ --cflags | sed -E 's/-mllvm +[^ ]+//g')
        sysroot=$(sed -nE 's/.*--sysroot=([^ ]+).*/\1/p' <<<"$flags")
        [ -d "$sysroot" ] || { echo "   emcc names no sysroot: $flags"; return 1; }
        # shellcheck disable=SC2086 # emcc's flags and the warnings, one word each
        clang-tidy-19 --quiet "${web[@]}" -- $flags -std=c++20 -Isrc $warnings 2> >(without_noise >&2) || ok=1
    else
        echo "   (the web build's files unchecked: no Emscripten here)"
    fi
    return $ok
}

shell_scripts() {
    local -a scripts=()
    local file
    while IFS= read -r -d '' file; do
        case $file in
        *.sh | .ci/run) scripts+=("$file") ;;
        esac
    done < <(tracked)
    shellcheck -f gcc "${scripts[@]}"
}

javascript() {
    npm ci --no-audit --no-fund --loglevel=error >/dev/null &&
        npx --no-install eslint .
}

# The controls' one table (docs/controls.md) against the README's, the manual page's and the
# page's copies, which `node scripts/controls.mjs --write` writes from it.
controls() {
    node scripts/controls.mjs
}

# The program and every suite's code, the end-to-end suites' too, which the unit and render
# suites below do not run: an optimizing build warns of what a plain one does not see.
building() {
    cmake --build "$build" -j"$jobs" >"$build/check-build.log" 2>&1 ||
        { grep -E 'error|warning' "$build/check-build.log" || cat "$build/check-build.log"; return 1; }
}

suites() {
    ctest --test-dir "$build" -L 'unit|render' -j"$jobs" --output-on-failure --quiet
}

started=$SECONDS
step formatting formatting
step configure configure
step clang-tidy tidy
step shellcheck shell_scripts
step eslint javascript
step controls controls
step build building
step "unit and render suites" suites
echo "check: $((SECONDS - started)) s"
if [ ${#failed[@]} -gt 0 ]; then
    echo "check: failed: ${failed[*]}" >&2
    exit 1
fi
echo "check: everything fine"
