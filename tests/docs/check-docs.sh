#!/usr/bin/env bash
# Checks the README and the pages in docs/ against the repository they describe:
#   links    every relative link and picture leads to a file or folder of the repository,
#            and an anchor (#...) to a heading of the page it names;
#   paths    every path they name in the repository's own folders (scripts/run.sh,
#            tests/package/check-deb.sh, src/web...) exists;
#   labels   every CTest label they name is one that a CMakeLists.txt gives a test;
#   quick-start  the Quick start's first code block holds exactly two commands, which
#            scripts/check-fresh-machine.sh runs on fresh machines.
# Usage: check-docs.sh REPOSITORY [CHECK...]   (with no check, all four). Needs only bash,
# grep, sed and awk; it reads the files as they are in the work tree.
set -euo pipefail
LC_ALL=C.UTF-8
export LC_ALL

repo=$(cd "${1:?usage: check-docs.sh REPOSITORY [links|paths|labels|quick-start...]}" && pwd)
shift
checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(links paths labels quick-start)
cd "$repo"
source scripts/lib.sh

pages=(README.md docs/*.md)
problems=0
problem() {
    echo "  $*"
    problems=$((problems + 1))
}

# A page's text outside its fenced code blocks, each line prefixed with its number.
prose() {
    awk '/^```/ { fenced = !fenced; next } !fenced { print NR ": " $0 }' "$1"
}

# The anchors of a page's headings, as the usual Markdown renderers make them: lower case,
# punctuation dropped but for hyphens and underscores, spaces as hyphens.
anchors() {
    awk '/^```/ { fenced = !fenced; next } !fenced && /^#+ / { sub(/^#+ +/, ""); print }' "$1" |
        sed -E 's/`//g; s/\[([^]]*)\]\([^)]*\)/\1/g' | tr '[:upper:]' '[:lower:]' |
        sed -E 's/[^[:alnum:] _-]//g; s/ /-/g'
}

check_links() {
    local page dir line target path anchor
    for page in "${pages[@]}"; do
        dir=$(dirname "$page")
        # Every ](target) of a link or a picture; a title after the target is not used here.
        while IFS=$'\t' read -r line target; do
            case "$target" in
            http://* | https://* | mailto:*) continue ;;
            esac
            path=${target%%#*}
            anchor=
            [[ "$target" != *#* ]] || anchor=${target#*#}
            if [ -z "$path" ]; then
                path=$page
            else
                path=$(realpath -m --relative-to="$repo" "$dir/$path")
                if [[ "$path" == ../* ]] || [ ! -e "$path" ]; then
                    problem "$page:$line: the link $target leads to nothing in the repository"
                    continue
                fi
            fi
            if [ -n "$anchor" ] && [[ "$path" == *.md ]] && ! anchors "$path" | grep -qxF -- "$anchor"; then
                problem "$page:$line: the link $target names no heading of $path"
            fi
        done < <(prose "$page" | { grep -oE '^[0-9]+:|\]\([^) ]+' || true; } |
            awk '/^[0-9]+:$/ { n = $0; sub(/:/, "", n); next } { print n "\t" substr($0, 3) }')
    done
}

check_paths() {
    local page line path
    for page in "${pages[@]}"; do
        # A path in one of the repository's own folders, at the start of a word or of a
        # code span, in prose and code blocks alike; build trees and dist/ are made, not kept.
        while IFS=: read -r line path; do
            path=${path#[ \`(\"]}
            path=${path%%[.,;:]}
            path=${path%/}
            case "$path" in
            *'*'* | *'<'* | *'{'* | *...*) continue ;;
            esac
            [ -e "$path" ] || problem "$page:$line: $path does not exist"
        done < <(grep -noE '(^|[ `("])(\.ci|bench|cmake|docs|packaging|scripts|src|tests)/[A-Za-z0-9_.*{}<>/-]*' "$page" || true)
    done
}

# The labels that the CMake files give tests, whether or not this configuration builds them.
known_labels() {
    find . -name CMakeLists.txt -not -path './build*' -print0 |
        xargs -0 grep -hoE 'LABELS[[:space:]]+[A-Za-z0-9_-]+' | awk '{ print $2 }' | sort -u
}

# The labels a page names: after "label" or "labels" (each code span of the list that
# follows, which may run over lines), after -L or -LE, and the first column of a table
# headed "Label". A grep that finds nothing is no failure here.
named_labels() {
    local page=$1
    {
        # The backquotes are Markdown's, matched as they stand.
        # shellcheck disable=SC2016
        prose "$page" | sed -E 's/^[0-9]+: //' | awk 'NF { $1 = $1; text = text " " $0; next } { print text; text = "" } END { print text }' |
            grep -oE '[Ll]abels?:? (`[A-Za-z0-9_-]+`((, and |, | and | or |, or )`[A-Za-z0-9_-]+`)*)' |
            grep -oE '`[A-Za-z0-9_-]+`' | tr -d '`'
        grep -oE '(^| )-LE? [A-Za-z0-9_-]+' "$page" | awk '{ print $NF }'
        awk '
            /^\| *Label *\|/ { table = 1; next }
            table && /^\|/ { split($0, cells, "|"); if (match(cells[2], /`[^`]+`/)) print substr(cells[2], RSTART + 1, RLENGTH - 2); next }
            { table = 0 }' "$page"
    } | sed "s|^|$page: |" || true
}

check_labels() {
    local known page label
    known=$(known_labels)
    [ -n "$known" ] || { problem "no CTest labels found in the CMake files"; return; }
    while IFS= read -r named; do
        page=${named%%: *}
        label=${named#*: }
        grep -qxF -- "$label" <<<"$known" ||
            problem "$page: the label '$label' is given to no test (labels: $(tr '\n' ' ' <<<"$known"))"
    done < <(for page in "${pages[@]}"; do named_labels "$page"; done | sort -u)
}

# The same reading as scripts/check-fresh-machine.sh's (scripts/lib.sh).
check_quick_start() {
    local commands
    mapfile -t commands < <(quick_start_commands <README.md)
    [ ${#commands[@]} -eq 2 ] ||
        problem "README.md: the Quick start's first code block holds ${#commands[@]} commands, not two: ${commands[*]-}"
}

for check in "${checks[@]}"; do
    before=$problems
    case "$check" in
    links) check_links ;;
    paths) check_paths ;;
    labels) check_labels ;;
    quick-start) check_quick_start ;;
    *) echo "check-docs: no check '$check'" >&2; exit 2 ;;
    esac
    if [ "$problems" -eq "$before" ]; then
        echo "docs $check: fine in ${#pages[@]} pages"
    else
        echo "docs $check: failed, $((problems - before)) found above"
    fi
done
[ "$problems" -eq 0 ]
