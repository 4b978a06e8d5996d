# shellcheck shell=bash
# Sourced by the scripts that run programs in a private X server (tour.sh, bench.sh).
# Such a script keeps its temporary files in $work, names the variables that hold its
# background processes' ids in background_pid_names, and defines fail; on any exit, a
# signal included, those processes are ended and $work is removed.

# Both set by the script that sources this one, before it does.
: "${work:?}"
# shellcheck disable=SC2154
: "${background_pid_names[@]:?}"

end_background_processes() {
    local name
    for name in "${background_pid_names[@]}"; do
        [ -z "${!name}" ] || kill "${!name}" 2>/dev/null || true
    done
    for name in "${background_pid_names[@]}"; do
        [ -z "${!name}" ] || wait "${!name}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap end_background_processes EXIT
# Turn signals into an ordinary exit, so that the EXIT trap cleans up after them too.
trap 'exit 130' INT
trap 'exit 143' TERM

# start_private_x SCREEN TIMEOUT [XVFB_OPTION...]: starts Xvfb with one screen of the given
# size (e.g. 640x480x24), sets xvfb_pid and exports DISPLAY. -displayfd lets Xvfb pick a
# free display and tell its number once it accepts clients, so there is neither a guessed
# number nor a sleep. If Xvfb dies first, the pipe closes and the read fails.
start_private_x() {
    local display_number
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp "${@:3}" 3>"$work/displayfd" 2>"$work/xvfb.log" &
    # shellcheck disable=SC2034 # read through background_pid_names by the script that sources this one
    xvfb_pid=$!
    if ! read -r -t "$2" display_number <"$work/displayfd" || [ -z "$display_number" ]; then
        cat "$work/xvfb.log" >&2
        fail "Xvfb did not start"
    fi
    export DISPLAY=":$display_number"
}
