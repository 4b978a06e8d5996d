# What the project's shell scripts share, written once and sourced by them (here and in tests/):
# a failure said in the script's name, a step timed, and the README's Quick start read.
# shellcheck shell=bash

# fail MESSAGE...: says it on standard error, in the script's name, and ends the script with status 1.
fail() {
    local name=${0##*/}
    echo "${name%.sh}: $*" >&2
    exit 1
}

# timed COMMAND...: runs it, then says how long it took, in the script's name ("test: COMMAND
# took 12 s", so that a slow run shows where its time went); gives its status.
timed() {
    local started=$SECONDS status=0 name=${0##*/}
    "$@" || status=$?
    echo "${name%.sh}: $* took $((SECONDS - started)) s"
    return "$status"
}

# quick_start_commands < README.md: the commands of the README's Quick start, the lines of its first
# code block that are not empty, one a line.
quick_start_commands() {
    awk '
        /^## / { in_quick_start = ($0 == "## Quick start") }
        in_quick_start && /^```/ { if (in_block) exit; in_block = 1; next }
        in_quick_start && in_block && NF { print }
    '
}
