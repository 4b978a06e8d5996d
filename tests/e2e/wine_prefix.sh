#!/usr/bin/env bash
# The Wine prefixes that the end-to-end tests of the Windows program use during one run, one
# for each lane of tests that take turns: "create DIR..." makes each afresh (Wine's first
# start, about ten seconds, all at once) and leaves its Wine server running, "remove DIR..."
# stops their Wine servers and deletes them.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: wine_prefix.sh create|remove DIR..." >&2; exit 2; }
action=$1
shift
export WINEDEBUG=-all
# Wine's menu builder would write desktop menus and file associations into the user's home.
export WINEDLLOVERRIDES=winemenubuilder.exe=d

create() {
    export WINEPREFIX=$1
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No window is needed to set the prefix up, and none must appear on a real screen.
    DISPLAY='' wineboot --init
    # The prefix is ready once the server that wrote it has gone.
    wineserver --wait
    # A server that outlives each program, with Wine's services, spares every test their start
    # (a test took 6 s, now 2), and no program meets a server on its way out, which it would
    # lose mid-start ("wine client error:0: recvmsg: Connection reset by peer"). Idle for a
    # minute, it ends by itself: a run that was interrupted leaves nothing behind.
    wineserver --persistent=60 </dev/null >/dev/null 2>&1
}

case "$action" in
create)
    started=()
    for prefix in "$@"; do
        create "$prefix" &
        started+=($!)
    done
    failed=0
    for pid in "${started[@]}"; do
        wait "$pid" || failed=1
    done
    exit "$failed"
    ;;
remove)
    for prefix in "$@"; do
        WINEPREFIX=$prefix wineserver --kill 2>/dev/null || true
        rm -rf "$prefix"
    done
    ;;
*)
    echo "wine_prefix.sh: no action '$action'" >&2
    exit 2
    ;;
esac
