#!/usr/bin/env bash
# The Wine prefix that the end-to-end tests of the Windows program share during one run:
# "create DIR" makes it afresh (Wine's first start, about ten seconds), "remove DIR" stops
# its Wine server and deletes it.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: wine_prefix.sh create|remove DIR" >&2; exit 2; }
action=$1
export WINEPREFIX=$2
export WINEDEBUG=-all
# Wine's menu builder would write desktop menus and file associations into the user's home.
export WINEDLLOVERRIDES=winemenubuilder.exe=d

case "$action" in
create)
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No window is needed to set the prefix up, and none must appear on a real screen.
    DISPLAY='' wineboot --init
    # The prefix is ready once the server that wrote it has gone.
    wineserver --wait
    ;;
remove)
    wineserver --kill 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
*)
    echo "wine_prefix.sh: no action '$action'" >&2
    exit 2
    ;;
esac
