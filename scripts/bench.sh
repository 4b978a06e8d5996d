#!/usr/bin/env bash
# Measures what Exemplo costs against the floor (bench/: the least a GLUT program with the
# same window pays): CPU at rest and while animating, start-up, memory and tick cadence,
# both programs side by side in one private X server over interleaved rounds, and the cost
# of one frame off-screen at four window sizes; and the web build's size against a bare GLUT
# page's, the bytes transferred, the long tasks at load, the first frame and the console over
# a long run in headless Chromium (scripts/bench-web.sh). Writes the figures as data into
# build/bench/ (settings.tsv, rounds.tsv, frames.tsv, profile.tsv, and web.md, the browser's
# section), then renders build/bench/report.md from them (scripts/bench-report.mjs) and plots
# build/bench/frame-cost.png.
# Usage: bench.sh [--quick] [--build-dir DIR] [--web-before REV]
#   --quick       one short round and the quickest frame benchmark: checks that all runs
#   --build-dir   use this CMake build folder (benchmarks switched on) instead of a Release one
#   --web-before  also measure the site as git revision REV builds it (repeatable)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
# A decimal point in EPOCHREALTIME, printf and sort, whatever the caller's locale.
export LC_ALL=C

rounds=5
rest_seconds=10
animate_seconds=10
settle_seconds=1
profile_seconds=10
frame_repetitions=5
frame_min_time=0.2
build_dir=build/bench-release
own_build=yes
web_options=()
while [ $# -gt 0 ]; do
    case $1 in
    --quick)
        rounds=1 rest_seconds=1 animate_seconds=2 settle_seconds=0.5 profile_seconds=2
        frame_repetitions=1 frame_min_time=0.001
        ;;
    --build-dir)
        [ $# -ge 2 ] || { echo "bench: --build-dir needs a folder" >&2; exit 2; }
        build_dir=$2 own_build=
        shift
        ;;
    --web-before)
        [ $# -ge 2 ] || { echo "bench: --web-before needs a git revision" >&2; exit 2; }
        web_options+=(--before "$2")
        shift
        ;;
    *)
        echo "usage: $0 [--quick] [--build-dir DIR] [--web-before REV]" >&2
        exit 2
        ;;
    esac
    shift
done

out=build/bench
startup_timeout=30
nominal_ticks=200
tick_seconds=10
# The window under test starts at (0, 0); once measured it moves to its own place, so the
# next one's first frame is the only thing that can light the watched pixel.
watched_x=200
watched_y=200
program_place=440
floor_place=880
# Colours at the window's centre in the first frame: the front of the small Z cube, the floor's triangle.
program_colour=ff00ff
floor_colour=ffffff
# The small cubes' trace lines, one per tick while they move.
trace_line='^(###)?[0-9]+\.[0-9]{6}$'
# perf samples the CPU time every 50 microseconds, so each sample stands for that much.
sample_period_ns=50000

source scripts/lib.sh

began=$EPOCHREALTIME
scripts/install-deps.sh run bench
build_options=(-DEXEMPLO_BUILD_BENCHMARKS=ON)
[ -z "$own_build" ] || build_options+=(-DCMAKE_BUILD_TYPE=Release -DEXEMPLO_BUILD_TESTS=OFF)
cmake -S . -B "$build_dir" "${build_options[@]}" >/dev/null
cmake --build "$build_dir" -j2 --target exemplo exemplo_floor exemplo_frame_bench exemplo_wait_for_colour
program=$build_dir/exemplo
floor=$build_dir/bench/exemplo_floor
frame_bench=$build_dir/bench/exemplo_frame_bench
watcher=$build_dir/bench/exemplo_wait_for_colour

mkdir -p "$out"
rm -f "$out/report.md" "$out/frame-cost.png" "$out"/*.tsv "$out/frames.csv" "$out/web.md"
work=$(mktemp -d)
xvfb_pid=
watcher_pid=
program_pid=
floor_pid=
profile_pid=

background_pid_names=(watcher_pid profile_pid program_pid floor_pid xvfb_pid)
. scripts/private-x.sh

# --- One private X server, black, wide enough for both windows side by side ----------------
start_private_x 1320x480x24 "$startup_timeout" -br
mkfifo "$work/watch"

glxinfo -B >"$work/glxinfo" 2>&1 || true
renderer=$(sed -n 's/^OpenGL renderer string: //p' "$work/glxinfo")
mesa_version=$(grep -o -m1 'Mesa [0-9][0-9.]*' "$work/glxinfo" | cut -d' ' -f2 || true)

# --- Helpers for the rounds ---------------------------------------------------------------

# start_watched NAME COLOUR COMMAND...: starts the command while the watcher waits for its
# first frame at the window's centre; sets started_pid and startup_ms (exec to first frame).
start_watched() {
    local name=$1 colour=$2 line seen launched
    shift 2
    "$watcher" "$watched_x" "$watched_y" "$colour" "$startup_timeout" >"$work/watch" &
    watcher_pid=$!
    exec 4<"$work/watch"
    { read -r line <&4 && [ "$line" = ready ]; } || fail "the start-up watcher could not watch the screen"
    launched=$EPOCHREALTIME
    "$@" >"$work/$name.out" 2>&1 4<&- &
    started_pid=$!
    if ! read -r seen <&4; then
        cat "$work/$name.out" >&2
        fail "no first frame from $name within ${startup_timeout}s"
    fi
    exec 4<&-
    wait "$watcher_pid"
    watcher_pid=
    startup_ms=$(awk -v a="$launched" -v b="$seen" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
}

# move_aside TITLE X: moves the window of that title to its own place on the screen.
move_aside() {
    local window
    window=$(timeout "$startup_timeout" xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
    [ -n "$window" ] || fail "no window titled '$1'"
    xdotool windowmove --sync "$window" "$2" 0
    echo "$window"
}

start_program() {
    start_watched exemplo "$program_colour" "$program"
    program_pid=$started_pid
    program_startup_ms=$startup_ms
    program_window=$(move_aside Exemplo "$program_place")
}

start_floor() {
    start_watched floor "$floor_colour" "$floor"
    floor_pid=$started_pid
    floor_startup_ms=$startup_ms
    move_aside 'Exemplo floor' "$floor_place" >/dev/null
}

# CPU time of the whole process, every thread, in nanoseconds. The utime and stime of
# /proc/PID/stat count whole 10 ms ticks, too coarse for programs that use 1-3% of a core;
# each thread's schedstat has its run time to the nanosecond. Their threads (the main one,
# llvmpipe's and GLX's) live as long as the process, so none is lost between two readings.
cpu_ns() {
    cat "/proc/$1"/task/*/schedstat | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}

memory_kib() {
    awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status"
}

trace_lines() {
    grep -cE "$trace_line" "$work/exemplo.out" || true
}

# measure_cpu SECONDS: CPU of both programs over the same span, in % of one core; the
# program's trace lines over it scaled to ticks per ten seconds.
measure_cpu() {
    local p0 f0 l0 t0 p1 f1 l1 t1
    p0=$(cpu_ns "$program_pid") f0=$(cpu_ns "$floor_pid") l0=$(trace_lines) t0=$EPOCHREALTIME
    sleep "$1"
    p1=$(cpu_ns "$program_pid") f1=$(cpu_ns "$floor_pid") l1=$(trace_lines) t1=$EPOCHREALTIME
    read -r program_cpu floor_cpu ticks < <(awk -v t0="$t0" -v t1="$t1" \
        -v p="$((p1 - p0))" -v f="$((f1 - f0))" -v l="$((l1 - l0))" -v span="$tick_seconds" \
        'BEGIN { s = t1 - t0; printf "%.2f %.2f %.1f\n", 100 * p / 1e9 / s, 100 * f / 1e9 / s, l * span / s }')
}

# Everything that moves: the small cubes (p) and the figure turning about X (left button).
animate_program() {
    local waited=0
    xdotool mousemove --window "$program_window" 200 200
    xdotool windowfocus --sync "$program_window"
    xdotool key p click 1
    until [ "$(trace_lines)" -gt 0 ]; do
        [ "$waited" -lt "$((startup_timeout * 10))" ] || fail "the small cubes did not start moving"
        sleep 0.1
        waited=$((waited + 1))
    done
}

record() {
    printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$out/rounds.tsv"
}

stop_both() {
    kill "$program_pid" "$floor_pid"
    wait "$program_pid" "$floor_pid" 2>/dev/null || true
    program_pid='' floor_pid=''
}

# --- The rounds: program and floor at once, which one starts first taking turns ------------
for round in $(seq "$rounds"); do
    echo "Round $round of $rounds"
    if [ $((round % 2)) -eq 1 ]; then
        start_program
        start_floor
    else
        start_floor
        start_program
    fi
    record startup "$program_startup_ms" "$floor_startup_ms"
    sleep "$settle_seconds"

    measure_cpu "$rest_seconds"
    record cpu_rest "$program_cpu" "$floor_cpu"

    animate_program
    measure_cpu "$animate_seconds"
    record cpu_animating "$program_cpu" "$floor_cpu"
    record cadence "$ticks" -

    record peak_memory "$(memory_kib "$program_pid" VmHWM)" "$(memory_kib "$floor_pid" VmHWM)"
    record steady_memory "$(memory_kib "$program_pid" VmRSS)" "$(memory_kib "$floor_pid" VmRSS)"
    stop_both
done

# --- Where the time goes: both once more, everything moving, sampled by perf -------------
echo "Profile"
start_program
start_floor
animate_program
perf record -q --no-buildid-cache -e cpu-clock -c "$sample_period_ns" -o "$work/program.perf" -p "$program_pid" -- sleep "$profile_seconds" \
    >"$work/program.perf.log" 2>&1 &
profile_pid=$!
perf record -q --no-buildid-cache -e cpu-clock -c "$sample_period_ns" -o "$work/floor.perf" -p "$floor_pid" -- sleep "$profile_seconds" \
    >"$work/floor.perf.log" 2>&1 || true
wait "$profile_pid" || true
profile_pid=
stop_both
kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=

# --- One frame off-screen ------------------------------------------------------------------
echo "Frame benchmark"
"$frame_bench" --benchmark_repetitions="$frame_repetitions" --benchmark_min_time="$frame_min_time" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=false \
    --benchmark_out="$out/frames.csv" --benchmark_out_format=csv >"$out/frames.txt" 2>&1 ||
    { cat "$out/frames.txt" >&2; fail "the frame benchmark failed"; }
# One row per repetition: series, window, pixels, CPU and wall time in microseconds, allocations.
awk -F, 'NR > 1 && $1 ~ /real_time"$/ {
        if ($9 == "true") { print "error " $1 " " $10; next }
        gsub(/"/, "", $1); n = split($1, part, "/")
        series = part[1] == "floor" ? "floor" : part[1] "/" part[2]
        printf "%s\t%s\t%.0f\t%s\t%s\t%s\t%s\n", series, part[n - 2], $13, $4, $3, $12, $11
    }' "$out/frames.csv" >"$out/frames.tsv"
! grep -q '^error' "$out/frames.tsv" || { grep '^error' "$out/frames.tsv" >&2; fail "a frame benchmark reported an error"; }

# --- The web build against a bare GLUT page, and its console, in headless Chromium --------
[ "$rounds" -eq 5 ] || web_options+=(--quick)
bash scripts/bench-web.sh "${web_options[@]}" >"$out/web.md" || fail "the web build's figures failed"

# --- The figures as data, then the report rendered from them -------------------------------

# cpu_by_place FILE WHO: the % of one core that WHO spent in each place, from perf's samples per
# library, a row each.
cpu_by_place() {
    perf report -i "$1" --no-children --sort dso -n -q --stdio -g none 2>/dev/null |
        awk -v who="$2" -v period="$sample_period_ns" -v span="$profile_seconds" '
            function place(library) {
                if (library ~ /^exemplo/) return "own"
                if (library ~ /swrast|^\[JIT\]|GLX|glapi|GLdispatch|LLVM|gallium|drm/) return "driver"
                if (library ~ /glut|X11|xcb|Xext|Xi|Xau|Xdmcp|Xrandr|Xxf86/) return "x"
                if (library ~ /^\[kernel|^\[vdso/) return "kernel"
                return "libc"
            }
            NF >= 3 { samples[place($3)] += $2; total += $2 }
            END {
                for (p in samples) printf "%s\t%s\t%.3f\n", who, p, 100 * samples[p] * period / 1e9 / span
                printf "%s\ttotal\t%.3f\n", who, 100 * total * period / 1e9 / span
            }'
}
: >"$out/profile.tsv"
if [ -s "$work/program.perf" ] && [ -s "$work/floor.perf" ]; then
    cpu_by_place "$work/program.perf" program >>"$out/profile.tsv"
    cpu_by_place "$work/floor.perf" floor >>"$out/profile.tsv"
fi

{
    printf 'measured\t%s\n' "$(date -u '+%Y-%m-%d %H:%M UTC')"
    printf 'quick\t%s\n' "$([ "$rounds" -eq 5 ] && echo no || echo yes)"
    printf 'rest_seconds\t%s\nanimate_seconds\t%s\nprofile_seconds\t%s\n' "$rest_seconds" "$animate_seconds" "$profile_seconds"
    printf 'frame_repetitions\t%s\nnominal_ticks\t%s\ntick_seconds\t%s\n' "$frame_repetitions" "$nominal_ticks" "$tick_seconds"
    printf 'perf_problem\t%s\n' "$(head -n 1 "$work/program.perf.log" 2>/dev/null)"
    printf 'cpu\t%s\ncores\t%s\n' "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)" "$(nproc)"
    printf 'mesa\t%s\nrenderer\t%s\nkernel\t%s\n' "$mesa_version" "$renderer" "$(uname -sr)"
} >"$out/settings.tsv"

node scripts/bench-report.mjs "$out" || fail "the report could not be written from the figures"
gnuplot -e "data='$out/frame-cost.dat'; output='$out/frame-cost.png'" bench/frame_cost.gnuplot

cat "$out/report.md"
echo
echo "Report: $PWD/$out/report.md"
echo "Plot:   $PWD/$out/frame-cost.png"
awk -v a="$began" -v b="$EPOCHREALTIME" 'BEGIN { printf "Took %.0f s\n", b - a }'
