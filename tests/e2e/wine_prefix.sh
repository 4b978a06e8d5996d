#!/usr/bin/env bash
# The Wine prefixes that the end-to-end tests of the Windows program use during one run, one
# for each lane of tests that take turns: "create DIR..." makes each afresh and leaves its Wine
# server running, "remove DIR..." stops their Wine servers and deletes them.
# Wine's first start makes a prefix in 10 to 30 s of both processors, and five are made in a
# test run; a copy of one takes a fraction of a second and starts alike. Where
# EXEMPLO_WINE_TEMPLATES names a folder, the first prefix made there for this Wine is kept as a
# template (a prefix that no program has run in) and every prefix is a copy of it.
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: wine_prefix.sh create|remove DIR..." >&2; exit 2; }
action=$1
shift
export WINEDEBUG=-all
# Wine's menu builder would write desktop menus and file associations into the user's home.
export WINEDLLOVERRIDES=winemenubuilder.exe=d

# Wine's first start in an empty folder.
boot() {
    WINEPREFIX=$1
    export WINEPREFIX
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No window is needed to set the prefix up, and none must appear on a real screen.
    DISPLAY='' wineboot --init
    # The prefix is ready once the server that wrote it has gone.
    wineserver --wait
}

# The template for this Wine, made once under a lock: the fixtures that make prefixes run at
# the same time, and the later ones wait for it rather than each booting Wine.
template() {
    local template
    template="$EXEMPLO_WINE_TEMPLATES/$(wine --version | tr -c 'A-Za-z0-9.\n-' _)"
    mkdir -p "$EXEMPLO_WINE_TEMPLATES"
    (
        flock 9
        # Only a template that was made in full is moved into place.
        [ -d "$template" ] || { boot "$template.making" >&2 && mv "$template.making" "$template"; }
    ) 9>"$EXEMPLO_WINE_TEMPLATES/lock"
    echo "$template"
}

# copy_template TEMPLATE PREFIX: the program images, almost all of a prefix's 700 MB, are
# linked rather than copied: Wine only reads them, and five copies a run wrote 3.5 GB. Every
# other file (the registry, .ini files, the update stamp) is a copy of its own, since Wine and
# the programs rewrite some of them in place.
copy_template() {
    local template=$1 prefix=$2 file
    cp -al "$template" "$prefix"
    find "$prefix" -type f ! -iregex '.*\.\(dll\|exe\|drv\|sys\|ocx\|acm\|cpl\|tlb\|ds\|nls\|msstyles\|ax\|com\)' -print0 |
        while IFS= read -r -d '' file; do
            cp -p --remove-destination "$template${file#"$prefix"}" "$file"
        done
}

create() {
    if [ -n "${EXEMPLO_WINE_TEMPLATES:-}" ]; then
        local template
        template=$(template)
        export WINEPREFIX=$1
        rm -rf "$WINEPREFIX"
        mkdir -p "$(dirname "$WINEPREFIX")"
        copy_template "$template" "$WINEPREFIX"
    else
        boot "$1"
    fi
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
