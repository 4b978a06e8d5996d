#!/usr/bin/env bash
# Shows what Exemplo does without a screen: plays a short tour of its mouse buttons and keys
# in a private X server, recording the window as an animated GIF and the console as a transcript.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

program=build/exemplo
out=build/tour
gif="$out/exemplo-tour.gif"
transcript="$out/transcript.txt"
frame_interval=0.2
startup_timeout=30

source scripts/lib.sh

[ -x "$program" ] || fail "$program is missing; scripts/run.sh builds it"
for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" >/dev/null || fail "$tool is missing; scripts/install-deps.sh installs it"
done

mkdir -p "$out"
rm -f "$gif" "$transcript"
work=$(mktemp -d)
xvfb_pid=
program_pid=
search_pid=
capture_pid=

background_pid_names=(capture_pid search_pid program_pid xvfb_pid)
. scripts/private-x.sh
start_private_x 640x480x24 "$startup_timeout"

"$program" "$@" >"$transcript" 2>&1 &
program_pid=$!

# Whichever comes first: the window, or the program ending without one (a bad GLUT
# option, no GLX), which need not wait out the whole timeout.
timeout "$startup_timeout" xdotool search --sync --onlyvisible --name '^Exemplo$' >"$work/window" &
search_pid=$!
wait -n "$search_pid" "$program_pid" || true
if ! kill -0 "$program_pid" 2>/dev/null; then
    status=0
    wait "$program_pid" || status=$?
    program_pid=
    cat "$transcript" >&2
    fail "Exemplo ended with status $status before its window appeared"
fi
wait "$search_pid" || true
search_pid=
window=$(head -n 1 "$work/window")
if [ -z "$window" ]; then
    cat "$transcript" >&2
    fail "the Exemplo window did not appear within ${startup_timeout}s"
fi

# Without a window manager the keyboard follows the pointer, so keep it over the window.
xdotool mousemove --window "$window" 200 200
xdotool windowfocus --sync "$window"

click() { xdotool mousemove --window "$window" 200 200 click "$1"; }
# Real key events through XTEST, as a keyboard would send them: the window has the focus.
key() { xdotool key --clearmodifiers "$@"; }

# Frames are taken at a steady pace until the stop file appears; the last one is
# finished before the program is told to quit, so none is cut short.
capture() {
    local n=0
    while [ ! -e "$work/stop" ]; do
        xwd -id "$window" -silent >"$work/frame.xwd" || break
        mv "$work/frame.xwd" "$work/frame-$(printf '%04d' "$n").xwd"
        n=$((n + 1))
        sleep "$frame_interval"
    done
}
started=$(date +%s.%N)
capture &
capture_pid=$!

sleep 1
key h
click 1; sleep 1.2       # turn about X
click 2; sleep 1.2       # switch to Y without a pause
click 3; sleep 1.2       # switch to Z
click 3; sleep 0.4       # stop, so the sliding cubes are easy to follow
key p; sleep 3.2         # one full trip in and out
key F3; sleep 1.5        # outlines
key F4; sleep 1.5        # points
key F2; sleep 0.6        # filled again
key p
click 2; sleep 0.6       # turn again while the cubes change size
for _ in 1 2 3 4 5 6; do
    key plus
    sleep 0.3
done
sleep 0.6
for _ in 1 2 3 4 5 6 7 8 9 10; do
    key minus
    sleep 0.3
done
sleep 0.6

touch "$work/stop"
wait "$capture_pid" || true
capture_pid=
finished=$(date +%s.%N)

key Escape
timeout 10 tail --pid="$program_pid" -f /dev/null || fail "Exemplo did not quit on ESC"
status=0
wait "$program_pid" || status=$?
program_pid=
# ESC ends the program with status 1; that is how the tour is meant to end.
[ "$status" -eq 1 ] || fail "Exemplo ended with status $status after ESC, not 1"

frames=("$work"/frame-*.xwd)
[ -e "${frames[0]}" ] || fail "no frame of the window could be captured"
[ "${#frames[@]}" -ge 10 ] || fail "only ${#frames[@]} frames were captured"
# Each frame is shown for the real time between captures, so the GIF plays at the program's speed.
delay=$(awk -v s="$started" -v e="$finished" -v n="${#frames[@]}" 'BEGIN { printf "%d", 100 * (e - s) / n + 0.5 }')
convert -delay "$delay" -loop 0 "${frames[@]}" -layers Optimize "$gif"

echo "Tour recorded: ${#frames[@]} frames"
echo "GIF:        $PWD/$gif"
echo "Transcript: $PWD/$transcript"
