#!/usr/bin/env bash
# Installs, upgrades and removes the Windows Installer package with msiexec under Wine, without
# its user interface (/qn), in a Wine prefix of its own, one step at a time:
#   check-msi.sh STEP WORK PACKAGE FILES
# WORK holds the prefix (WORK/prefix, made by tests/e2e/wine_prefix.sh) and what the steps
# leave each other; PACKAGE is the .msi; FILES the unpacked Windows archive's folder, whose
# files the package must install. The steps, in this order:
#   damaged  a copy of the package cut short fails as Windows Installer fails on it, and
#            changes nothing in the prefix; what the prefix holds then is noted for "remove"
#   install  the package installs its files, the archive's, into Program Files\Exemplo
#   entry    the uninstall entry of Settings' Apps: name, version, publisher, icon, removal
#   upgrade  a package of a higher version, built from the same source, replaces the installed
#            one: one entry, the new version, only its files; the first then refuses to
#            install over it, which stays
#   remove   the entry's own removal command leaves no file, folder, shortcut or registry
#            entry that was not there before the install
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: check-msi.sh damaged|install|entry|upgrade|remove WORK PACKAGE FILES" >&2; exit 2; }
step=$1
work=$2
package=$3
files=$4
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
# Wine's menu builder would turn the shortcut into a menu entry in the user's home.
export WINEDLLOVERRIDES=winemenubuilder.exe=d
# msiexec shows no window with /qn, and none must appear on a real screen.
unset DISPLAY
install_dir="$WINEPREFIX/drive_c/Program Files/Exemplo"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

fail() {
    echo "check-msi $step: $*" >&2
    exit 1
}

[ -f "$package" ] || fail "$package is missing; scripts/package.sh makes it"
[ -d "$WINEPREFIX" ] || fail "no Wine prefix in $WINEPREFIX"

# msiexec ARGUMENTS...: runs Windows Installer without its user interface, its log in
# WORK/msiexec.log; sets $status to its exit status, the low byte of Windows' exit code.
msiexec() {
    rm -f "$work/msiexec.log"
    status=0
    wine msiexec "$@" /qn /l*v "$(winepath -w "$work/msiexec.log")" || status=$?
}

# status_is CODE...: whether msiexec ended with one of these Windows exit codes.
status_is() {
    local code
    for code in "$@"; do
        [ "$status" -ne $((code % 256)) ] || return 0
    done
    return 1
}

# Ends the prefix's Wine server and its programs at once, rather than after its idle
# seconds; it writes the registry files as it ends. Each step starts and ends with none, so
# that no step, the shortcut's test among them, meets a Windows desktop that a step before it
# made on another X display, or on none.
stop_wine() {
    wineserver --kill 2>/dev/null || true
    wineserver --wait
}
stop_wine
trap stop_wine EXIT

# The files and folders of drive C:, and the registry's keys and value names, one a line
# (the values' data left out: Wine rewrites some of its own, such as its devices' dates, at
# every start).
snapshot() {
    stop_wine
    (cd "$WINEPREFIX" && find drive_c -printf 'file %p\n')
    local hive
    for hive in system user; do
        awk -v hive="$hive" '
            /^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); print hive " " key; next }
            /^(@|")/ { split($0, name, "="); print hive " " key " " name[1] }
        ' "$WINEPREFIX/$hive.reg"
    done
}

# What is in the second snapshot and not in the first.
added() {
    comm -13 <(sort "$1") <(sort "$2")
}

# Every uninstall entry, as reg query lists them: each key, then its values.
read_entries() {
    listing=$(wine reg query "$uninstall_key" /s | tr -d '\r')
}

# The keys of the uninstall entries named Exemplo, one a line.
entries() {
    awk '/^HKEY/ { key = $0; next } /^ +DisplayName +REG_SZ +Exemplo$/ { print key }' <<<"$listing"
}

# value KEY NAME: a value of a key of the listing.
value() {
    key=$1 name=$2 awk '
        /^HKEY/ { inside = $0 == ENVIRON["key"]; next }
        inside && $1 == ENVIRON["name"] && $2 ~ /^REG_/ { sub(/^ +[^ ]+ +REG_[A-Z_]+ +/, ""); print }
    ' <<<"$listing"
}

# The installed folder holds exactly the files of that folder, byte for byte.
expect_installed() {
    [ -d "$install_dir" ] || fail "nothing in $install_dir"
    local installed expected
    installed=$(cd "$install_dir" && find . -mindepth 1 | sort)
    expected=$(cd "$1" && find . -mindepth 1 | sort)
    [ "$installed" = "$expected" ] || fail "Program Files\\Exemplo holds $(tr '\n' ' ' <<<"$installed"), not $(tr '\n' ' ' <<<"$expected")"
    local name
    for name in $expected; do
        cmp -s "$install_dir/$name" "$1/$name" || fail "the installed $name is not the package's"
    done
}

# expect_one_entry VERSION: one uninstall entry named Exemplo, of that version; its key in $key.
expect_one_entry() {
    read_entries
    local keys
    keys=$(entries)
    [ "$(grep -c . <<<"$keys")" -eq 1 ] || fail "$(grep -c . <<<"$keys") uninstall entries named Exemplo, not one: $(tr "\n" " " <<<"$keys")"
    local version
    version=$(value "$keys" DisplayVersion)
    [ "$version" = "$1" ] || fail "the uninstall entry has version '$version', not $1"
    key=$keys
}

package_version() {
    msiinfo export "$1" Property | tr -d '\r' | sed -n 's/^ProductVersion\t//p'
}

version=$(package_version "$package")
[ -n "$version" ] || fail "no ProductVersion in $package"

case "$step" in
damaged)
    # Half of the package: its cabinet and tables cut off.
    head -c "$(($(stat -c %s "$package") / 2))" "$package" >"$work/damaged.msi"
    snapshot >"$work/before-damaged.txt"
    msiexec /i "$(winepath -w "$work/damaged.msi")"
    # Windows says 1620, "This installation package could not be opened" (ERROR_INSTALL_PACKAGE_INVALID);
    # Wine, 1627 (ERROR_FUNCTION_FAILED).
    status_is 1620 1627 || fail "msiexec ended with $status on a damaged package, not 1620 or 1627 (their low bytes)"
    snapshot >"$work/before-install.txt"
    changes=$(added "$work/before-damaged.txt" "$work/before-install.txt")
    [ -z "$changes" ] || fail "the damaged package left: $changes"
    echo "a damaged package: msiexec's error, and nothing installed"
    ;;
install)
    msiexec /i "$(winepath -w "$package")"
    [ "$status" -eq 0 ] || fail "msiexec ended with $status; its log: $work/msiexec.log"
    expect_installed "$files"
    echo "installed into Program Files\\Exemplo: $(cd "$install_dir" && echo *)"
    ;;
entry)
    expect_one_entry "$version"
    code=${key##*\\}
    for pair in "DisplayName:Exemplo" "Publisher:The Exemplo developers" "UninstallString:MsiExec.exe /X$code"; do
        found=$(value "$key" "${pair%%:*}")
        [ "$found" = "${pair#*:}" ] || fail "the uninstall entry's ${pair%%:*} is '$found', not '${pair#*:}'"
    done
    # Settings' Apps shows an installed package's icon from Windows Installer's record of it,
    # HKCR\Installer\Products\PACKED-CODE, packed as Windows Installer packs a product code.
    packed=$(tr -d '{}-' <<<"$code" | sed -E 's/^(.{8})(.{4})(.{4})(.{4})(.{12})$/\1 \2 \3 \4 \5/' |
        awk '{ out = ""; for (i = 1; i <= 3; i++) { s = ""; for (j = length($i); j > 0; j--) s = s substr($i, j, 1); out = out s }
               for (i = 4; i <= 5; i++) for (j = 1; j < length($i); j += 2) out = out substr($i, j + 1, 1) substr($i, j, 1); print out }')
    listing=$(wine reg query "HKCR\\Installer\\Products\\$packed" | tr -d '\r')
    icon=$(value "HKEY_CLASSES_ROOT\\Installer\\Products\\$packed" ProductIcon)
    [ -n "$icon" ] || fail "no ProductIcon for $code in HKCR\\Installer\\Products\\$packed"
    cmp -s "$(winepath -u "$icon")" "$source_dir/packaging/windows/exemplo.ico" || fail "the entry's icon $icon is not exemplo.ico"
    echo "uninstall entry $code: Exemplo $version by The Exemplo developers, its icon, removed by MsiExec.exe /X$code"
    ;;
upgrade)
    # The next patch version, from the same source and files, with a README of its own, so that
    # the files of each version can be told apart.
    next=$(awk -F. '{ print $1 "." $2 "." $3 + 1 }' <<<"$version")
    rm -rf "$work/next"
    mkdir -p "$work/next"
    cp "$files"/* "$work/next/"
    printf 'Exemplo %s\r\n' "$next" >>"$work/next/README.txt"
    "$source_dir/packaging/windows/make-msi.sh" "$work/next" "$next" "$work/exemplo-next.msi"
    msiexec /i "$(winepath -w "$work/exemplo-next.msi")"
    [ "$status" -eq 0 ] || fail "msiexec ended with $status on version $next; its log: $work/msiexec.log"
    expect_one_entry "$next"
    expect_installed "$work/next"
    # Windows Installer keeps a copy of each installed package; the old one's goes with it.
    cached=$(find "$WINEPREFIX/drive_c/windows/Installer" -maxdepth 1 -name '*.msi' | wc -l)
    [ "$cached" -eq 1 ] || fail "Windows Installer keeps $cached packages, not the new one alone"

    # The older package over the newer: refused by its launch condition, whose message Windows
    # shows (Wine's log leaves the text out), with 1603.
    newer=${key##*\\}
    msiexec /i "$(winepath -w "$package")"
    status_is 1603 || fail "installing $version over $next ended with $status, not 1603 (ERROR_INSTALL_FAILURE)"
    log=$(tr -d '\0\r' <"$work/msiexec.log")
    grep -q -x -F "Property(S): WIX_DOWNGRADE_DETECTED = $newer" <<<"$log" ||
        fail "msiexec did not find $newer newer (WIX_DOWNGRADE_DETECTED); its log: $work/msiexec.log"
    [ "$(sed -n 's/^Action start .*: \([A-Za-z]*\)\.$/\1/p' <<<"$log" | tail -n 1)" = LaunchConditions ] ||
        fail "installing $version over $next went on past its launch conditions; its log: $work/msiexec.log"
    msiinfo export "$package" LaunchCondition | tr -d '\r' |
        grep -q -x -F "NOT WIX_DOWNGRADE_DETECTED	A newer version of [ProductName] is already installed." ||
        fail "the package has no launch condition that says a newer version is installed"
    expect_one_entry "$next"
    expect_installed "$work/next"
    echo "$next replaced $version, one entry; $version then refused to install over it"
    ;;
remove)
    [ -f "$work/before-install.txt" ] || fail "no note of the prefix before the install (step damaged)"
    read_entries
    key=$(entries)
    [ "$(grep -c . <<<"$key")" -eq 1 ] || fail "not one uninstall entry to remove, but: $(tr "\n" " " <<<"$key")"
    # The entry's own command, as Settings runs it.
    read -r -a command <<<"$(value "$key" UninstallString)"
    msiexec "${command[@]:1}"
    [ "$status" -eq 0 ] || fail "${command[*]} ended with $status; its log: $work/msiexec.log"
    rm -f "$work/msiexec.log"
    snapshot >"$work/after-removal.txt"
    # Windows Installer's own folder and keys stay once it has installed anything, empty, as
    # on Windows.
    left=$(added "$work/before-install.txt" "$work/after-removal.txt" | grep -v -x -F \
        -e 'file drive_c/windows/Installer' \
        -e 'system [Software\\Classes\\Installer\\Features]' \
        -e 'system [Software\\Classes\\Installer\\Products]' \
        -e 'system [Software\\Classes\\Installer\\UpgradeCodes]' \
        -e 'system [Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UpgradeCodes]' \
        -e 'system [Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Components]' \
        -e 'system [Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products]' \
        -e 'system [Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall]' || true)
    [ -z "$left" ] || fail "the removal left: $left"
    echo "removed by ${command[*]}: no file, folder, shortcut or registry entry left"
    ;;
*)
    echo "check-msi: no step '$step'" >&2
    exit 2
    ;;
esac
