#!/usr/bin/env bash
# Builds the packages a second time, from the source archive that scripts/package.sh left in
# DIST, unpacked at another path and built there otherwise placed and configured, and compares
# every file of the two dist/ folders: the same commit must give the same bytes.
#   check-reproducible.sh DIST WORK      WORK: made afresh; kept when the packages differ
# The second build takes the first one's freeglut for Windows (build-windows/freeglut), built
# from Debian's source tarball, as it takes the system's libraries: everything of Exemplo's own
# is compiled, linked and packed again.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: check-reproducible.sh DIST WORK" >&2; exit 2; }
dist=$(realpath "$1")
work=$2
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/lib.sh"

archive=$(find "$dist" -maxdepth 1 -name 'exemplo-*-source.tar.gz')
[ -n "$archive" ] || fail "no source archive in $dist; scripts/package.sh makes it"
freeglut=$source_dir/build-windows/freeglut
[ -f "$freeglut/installed" ] || fail "no freeglut for Windows in $freeglut; scripts/build-windows.sh builds it"

rm -rf "$work"
mkdir -p "$work/home" "$work/tmp"
work=$(realpath "$work")
# The sources at another path, of another length, and where it can be on another kind of file
# system, which lists a folder's files in another order and gives a folder another size: on
# the memory's (tmpfs), which lists them as they were made where ext4 lists them by a hash of
# their names.
if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ] &&
    ! findmnt -n -o OPTIONS -T /dev/shm | grep -qw noexec; then
    # One for each WORK, made afresh like it, so that a failed build kept there goes next time.
    elsewhere_dir=/dev/shm/exemplo-built-again-$(printf '%s' "$work" | sha1sum | cut -c 1-12)
    rm -rf "$elsewhere_dir"
    mkdir -p "$elsewhere_dir"
else
    elsewhere_dir=$work/a/path/of/another/length
    mkdir -p "$elsewhere_dir"
fi
tree=$elsewhere_dir/$(basename "$archive" .tar.gz)
# A locale whose collation puts "z" between "s" and "t": whatever sorts by the locale shows.
locale=et_EE.UTF-8
bash "$source_dir/tests/support/make-test-locales.sh" "$work/locales" "$locale"

# Another host name and another user, in namespaces of their own: as root, a host namespace
# then a user namespace whose only user is another; as a user, first a user namespace in which
# it is root, so that it may name the host. Where namespaces are refused, the build keeps both.
other_uid=$(($(id -u) == 54321 ? 12345 : 54321))
as_another=(unshare --user --map-user="$other_uid" --map-group="$other_uid" --)
if [ "$(id -u)" -eq 0 ]; then
    namespaces=(unshare --uts --)
else
    namespaces=(unshare --user --map-root-user --uts --)
fi
if "${namespaces[@]}" sh -c 'hostname exemplo-rebuild && exec "$@"' sh "${as_another[@]}" true 2>/dev/null; then
    elsewhere=("${namespaces[@]}" sh -c 'hostname exemplo-rebuild && exec "$@"' sh "${as_another[@]}")
    echo "The second build: host exemplo-rebuild, user $other_uid"
else
    elsewhere=()
    echo "The second build: this host and user (no namespaces here)"
fi

# One processor (nproc follows OMP_NUM_THREADS), a time zone 13 h 45 min east of UTC, a umask
# that lets no one else read, and a home, temporary folder and locale of its own.
echo "The second build: $tree ($(stat -f -c %T "$elsewhere_dir")), TZ +13:45, umask 077, $locale, one processor"
log=$work/package.log
started=$SECONDS
if ! (
    # The sources as a clone made with this umask has them: readable by their owner alone.
    umask 077
    tar -xzf "$archive" -C "$(dirname "$tree")" --no-same-permissions
    mkdir -p "$tree/build-windows"
    cp -R "$freeglut" "$tree/build-windows/"
    "${elsewhere[@]}" env HOME="$work/home" TMPDIR="$work/tmp" TZ='<+1345>-13:45' \
        LOCPATH="$work/locales" LC_ALL="$locale" LANGUAGE=et OMP_NUM_THREADS=1 \
        XDG_CACHE_HOME="${XDG_CACHE_HOME:-$HOME/.cache}" \
        bash "$tree/scripts/package.sh"
) >"$log" 2>&1 </dev/null; then
    cat "$log" >&2
    fail "the second build failed; its output is above, and the build is kept in $tree"
fi
echo "The second build took $((SECONDS - started)) s"

first=$(cd "$dist" && find . -type f | sort)
second=$(cd "$tree/dist" && find . -type f | sort)
[ "$first" = "$second" ] ||
    fail "the builds made different files: $(diff <(echo "$first") <(echo "$second") | grep '^[<>]' | tr '\n' ' ')"

# What differs in a file of the two builds: a Windows Installer package's summary and tables
# (msitools), then anything through diffoscope, which unpacks archives within archives.
show_difference() {
    local a=$1 b=$2
    case "$a" in
    *.msi)
        diff -u --label "first: summary" --label "second: summary" <(msiinfo suminfo "$a") <(msiinfo suminfo "$b") || true
        mkdir -p "$work/msi/first" "$work/msi/second"
        (cd "$work/msi/first" && msidump --tables --streams "$a" >/dev/null 2>&1) || true
        (cd "$work/msi/second" && msidump --tables --streams "$b" >/dev/null 2>&1) || true
        diff -r "$work/msi/first" "$work/msi/second" | head -n 40 || true
        ;;
    *)
        diffoscope --text - "$a" "$b" | head -n 200 || true
        ;;
    esac
}

differing=()
for file in $first; do
    file=${file#./}
    cmp -s "$dist/$file" "$tree/dist/$file" || differing+=("$file")
done
if [ ${#differing[@]} -gt 0 ]; then
    for file in "${differing[@]}"; do
        echo "== $file differs between $dist and $tree/dist:"
        show_difference "$dist/$file" "$tree/dist/$file"
    done
    fail "not the same bytes in the second build: ${differing[*]} (the second build is kept in $tree, its log in $work)"
fi
echo "The same bytes in both builds: $(tr '\n' ' ' <<<"${first//.\//}")"
rm -rf "$work" "$elsewhere_dir"
