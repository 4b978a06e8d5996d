#!/usr/bin/env bash
# Tries the README's two commands as a newcomer would: on a minimal Debian root of the given
# release (essential packages, apt and sudo), as an ordinary user with sudo, in a clean clone
# of this repository's committed HEAD. Needs root (mmdebstrap, chroot, bind mounts).
# Usage: check-fresh-machine.sh [--keep] [--then COMMAND]... bookworm|trixie
#   --keep          leave the root in place afterwards (unmounted) and say where
#   --then COMMAND  one more phase after the others, as the user in the clone (repeatable)
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
user=newcomer
home=/home/$user
clone=$home/exemplo
keep=
extra_phases=()
while [ $# -gt 0 ]; do
    case $1 in
    --keep) keep=yes ;;
    --then)
        [ $# -ge 2 ] || { echo "check-fresh-machine: --then needs a command" >&2; exit 2; }
        extra_phases+=("$2")
        shift
        ;;
    -*) echo "usage: $0 [--keep] [--then COMMAND]... bookworm|trixie" >&2; exit 2 ;;
    *) break ;;
    esac
    shift
done
[ $# -eq 1 ] || { echo "usage: $0 [--keep] [--then COMMAND]... bookworm|trixie" >&2; exit 2; }
release=$1

source "$repo/scripts/lib.sh"

[ "$(id -u)" -eq 0 ] || fail "needs root, to build the Debian root and mount into it (try sudo)"
"$repo/scripts/install-deps.sh" fresh

head=$(git -C "$repo" rev-parse HEAD)
[ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] ||
    echo "Note: uncommitted changes in $repo are not part of the check, which clones $head"

# The committed README's Quick start: its first code block holds the two commands, in order.
mapfile -t readme_commands < <(git -C "$repo" show "$head:README.md" | quick_start_commands)
[ ${#readme_commands[@]} -eq 2 ] ||
    fail "the README's Quick start should hold two commands, not ${#readme_commands[@]}: ${readme_commands[*]}"
run_command=${readme_commands[0]}
test_command=${readme_commands[1]}

# Downloaded packages are kept between runs; installed files never are.
cache=${XDG_CACHE_HOME:-$HOME/.cache}/exemplo
debs=$cache/debs/$release
mkdir -p "$debs"
# Two roots of one release would share the cache, whose apt lock does not wait: one at a time.
exec 9>"$debs.lock"
flock -n 9 || { echo "Waiting for another check of $release to end"; flock 9; }
# Each run's logs in a folder of its own; the last five runs of a release are kept.
logs=$cache/fresh-machine/$release-$(date -u +%Y%m%dT%H%M%SZ)
mkdir -p "$logs"
runs=("$cache/fresh-machine/$release-"*)
[ ${#runs[@]} -le 5 ] || rm -rf "${runs[@]:0:${#runs[@]}-5}"
root=$(mktemp -d "${TMPDIR:-/var/tmp}/exemplo-fresh-$release.XXXXXX")

phase_pid=

processes_in_root() {
    local proc
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && echo "${proc#/proc/}"
    done
    return 0
}

# Mount points under the root, the latest first.
mounts_in_root() {
    awk -v root="$root" 'substr($5, 1, length(root) + 1) == root "/" { print $5 }' /proc/self/mountinfo | tac
}

# On any exit, a failure or a signal included: the phase still running and every process
# inside the root end, every mount made for it goes, latest first, then the root itself.
cleanup() {
    local status=$? signal pids place
    trap - EXIT INT TERM
    if [ -n "$phase_pid" ]; then
        pkill -TERM -P "$phase_pid" 2>/dev/null || true
        kill "$phase_pid" 2>/dev/null || true
    fi
    for signal in TERM KILL; do
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            pids=$(processes_in_root)
            [ -n "$pids" ] || break 2
            # shellcheck disable=SC2086
            kill -s "$signal" $pids 2>/dev/null || true
            sleep 0.5
        done
    done
    for place in $(mounts_in_root); do
        umount "$place" 2>/dev/null || umount -l "$place" || true
    done
    if [ -n "$(mounts_in_root)" ]; then
        echo "check-fresh-machine: something is still mounted under $root; left in place" >&2
    elif [ -n "$keep" ]; then
        echo "The root is kept in $root"
    else
        rm -rf --one-file-system "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# mount_in SOURCE PLACE [ro]: a bind mount (recursive, so /dev/pts and /dev/shm come along)
# whose unmounting cannot reach back to the machine's own mounts.
mount_in() {
    mkdir -p "$root$2"
    mount --rbind "$1" "$root$2"
    mount --make-rslave "$root$2"
    [ "${3:-}" != ro ] || mount -o remount,bind,ro "$root$2"
}

# Phases print their time; their output goes to a log of their own, shown in part on failure.
# phase NAME COMMAND...
phase_number=0
phase() {
    local name=$1 log began status=0
    shift
    phase_number=$((phase_number + 1))
    log=$logs/$(printf '%02d' "$phase_number")-$name.log
    echo "== $name"
    began=$SECONDS
    # In the background, so that a failing step inside a phase ends it (errexit holds there)
    # and an interruption can end it too.
    "$@" >"$log" 2>&1 </dev/null &
    phase_pid=$!
    wait "$phase_pid" || status=$?
    phase_pid=
    echo "   $((SECONDS - began)) s"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log" >&2
        echo "check-fresh-machine: '$name' failed (status $status) on $release; the end of its log is above," \
            "the whole log is $log" >&2
        exit 1
    fi
}

# as_user COMMAND: a login shell of the user in the clone, with no display and no input.
# Nothing in it may wait for ever: it is ended after an hour and a half.
as_user() {
    timeout -k 60 5400 chroot "$root" runuser -l "$user" -c "cd $clone && $1"
}

# run_phase NAME COMMAND: COMMAND as the user in the clone, timed and logged.
run_phase() {
    phase "$1" as_user "$2"
}

# The package cache is mounted while mmdebstrap installs, and gone before it cleans up.
make_root() {
    mmdebstrap --variant=apt --include=sudo,passwd --skip=essential/unlink \
        --setup-hook="mkdir -p \"\$1/var/cache/apt/archives\" && mount --bind $debs \"\$1/var/cache/apt/archives\"" \
        --customize-hook="umount \"\$1/var/cache/apt/archives\"" \
        "$release" "$root"
}

prepare_root() {
    mount_in /proc /proc
    mount_in /sys /sys
    mount_in /dev /dev
    # The machine's apt transport settings and DNS, nothing else of it. The settings are the
    # files of its apt.conf.d that no package installed, each mounted read-only over a file of
    # the same name: the folder itself stays the root's, since packages the tests need (on
    # Debian 13, appstream) put their own settings there.
    local setting
    for setting in /etc/apt/apt.conf.d/*; do
        ! dpkg-query -S "$setting" >/dev/null 2>&1 || continue
        touch "$root$setting"
        mount --bind "$setting" "$root$setting"
        mount -o remount,bind,ro "$root$setting"
    done
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    mount_in "$debs" /var/cache/apt/archives
    # Read after apt.conf.d: keep what is downloaded, whatever clean-up the machine's settings ask for.
    printf '#clear DPkg::Post-Invoke;\nAPT::Keep-Downloaded-Packages "true";\n' >"$root/etc/apt/apt.conf"
    printf '127.0.0.1 localhost\n127.0.1.1 %s\n' "$(hostname)" >"$root/etc/hosts"
    chroot "$root" sh -ec "
        mkdir -p /var/cache/apt/archives/partial
        chown _apt:root /var/cache/apt/archives/partial
        useradd --create-home --shell /bin/bash --groups sudo $user
        echo '$user ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/$user
        chmod 0440 /etc/sudoers.d/$user"
    clone_into "$clone"
    chroot "$root" chown -R "$user:$user" "$clone"
}

# clone_into PLACE: a clean clone of the committed HEAD at PLACE inside the root.
clone_into() {
    git clone --quiet --no-checkout "$repo" "$root$1"
    git -C "$root$1" checkout --quiet --detach "$head"
}

# The run command leaves a GIF and a transcript and names them; both must be there.
check_tour() {
    local log=$1 gif transcript
    gif=$(sed -n 's/^GIF: *//p' "$log" | tail -n 1)
    transcript=$(sed -n 's/^Transcript: *//p' "$log" | tail -n 1)
    { [ -n "$gif" ] && [ -n "$transcript" ]; } || { echo "the run command named no GIF or transcript"; return 1; }
    [ "$(head -c 6 "$root$gif")" = GIF89a ] || { echo "$gif is not a GIF"; return 1; }
    grep -q 'Desenho de um quadrado' "$root$transcript" || { echo "$transcript holds no help"; return 1; }
    echo "GIF $gif ($(stat -c %s "$root$gif") bytes), transcript $transcript"
}

# With only the run command's packages, configuring with the tests names what they miss.
check_missing_test_packages() {
    local out
    if out=$(as_user "cmake -S . -B /tmp/exemplo-tests-configure" 2>&1); then
        echo "$out"
        echo "the tests configured without their packages"
        return 1
    fi
    echo "$out"
    as_user "rm -rf /tmp/exemplo-tests-configure"
    { grep -q 'libgtest-dev' <<<"$out" && grep -q -- '-DEXEMPLO_BUILD_TESTS=OFF' <<<"$out"; } ||
        { echo "the configure step did not name the missing packages and -DEXEMPLO_BUILD_TESTS=OFF"; return 1; }
}

# list_paths FILE: every path of the root but those of the mounts, sorted, to compare later.
list_paths() {
    find "$root" \( -path "$root/proc" -o -path "$root/sys" -o -path "$root/dev" \
        -o -path "$root/var/cache/apt/archives" \) -prune -o -print | LC_ALL=C sort >"$1"
}

# written_outside USER BEFORE ALLOWED...: what USER made (paths not in the list BEFORE) or
# changed (files newer than it) since, outside the ALLOWED places and their parents.
written_outside() {
    local owner=$1 before=$2 uid found=$logs/written-by-$1
    shift 2
    uid=$(chroot "$root" id -u "$owner")
    list_paths "$before.after"
    {
        LC_ALL=C comm -13 "$before" "$before.after"
        find "$root" \( -path "$root/proc" -o -path "$root/sys" -o -path "$root/dev" \) -prune -o \
            -newer "$before" ! -type d -print
    } | sort -u | awk -v root="$root" -v allowed="$*" '
        BEGIN { n = split(allowed, place, " ") }
        {
            path = substr($0, length(root) + 1)
            for (i = 1; i <= n; i++) {
                if (path == place[i] || index(path, place[i] "/") == 1) next
                if (index(place[i], path "/") == 1) next
            }
            print
        }' | xargs -r -d '\n' stat -c '%u %n' | awk -v uid="$uid" -v root="$root" \
        '$1 == uid { print substr($0, length($1) + length(root) + 2) }' >"$found"
    if [ -s "$found" ]; then
        head -n 40 "$found"
        echo "$owner wrote the paths above outside the clone, /tmp and ~/.cache"
        return 1
    fi
}

echo "Fresh Debian $release, clone of $head; logs in $logs"
phase root make_root
phase prepare prepare_root
list_paths "$logs/paths-before-user"

run_phase run-command "$run_command"
phase tour-left check_tour "$logs/$(printf '%02d' "$phase_number")-run-command.log"
phase tests-name-missing-packages check_missing_test_packages
# The test command keeps both processors busy for a quarter of an hour: roots checked at the
# same time (CI checks its two so) take turns at it, and do the rest of their work side by side.
# The lock's descriptor is closed for the phase, so that nothing the command leaves running
# can hold it.
exec 8>"$cache/fresh-machine/test-command.lock"
if ! flock -n 8; then
    echo "Waiting for another root's test command to end"
    began=$SECONDS
    flock 8
    echo "   waited $((SECONDS - began)) s"
fi
run_phase test-command "$test_command" 8>&-
flock -u 8
exec 8>&-
# Every CTest run of the test command, and their sum as the closing line.
ctest_runs=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/$(printf '%02d' "$phase_number")-test-command.log")
awk '{ print "   ctest: " $0 }' <<<"$ctest_runs"
read -r tests_passed tests_failed < <(awk '{ failed += $4; passed += $NF - $4 } END { print passed + 0, failed + 0 }' <<<"$ctest_runs")
# sudo notes its first use in the home of a user of group sudo; that is sudo's, not the commands'.
phase user-wrote-nothing-else written_outside "$user" "$logs/paths-before-user" "$clone" "$home/.cache" /tmp \
    "$home/.sudo_as_admin_successful"

# As root too, as in CI and containers, in a clone of its own; everything is installed by now,
# so anything root writes outside the clone, /tmp and ~/.cache is the command's doing.
clone_into /root/exemplo
list_paths "$logs/paths-before-root"
phase run-command-as-root chroot "$root" runuser -l root -c "cd /root/exemplo && $run_command"
phase root-wrote-nothing-else written_outside root "$logs/paths-before-root" /root/exemplo /root/.cache /tmp

for i in "${!extra_phases[@]}"; do
    run_phase "then-$((i + 1))" "${extra_phases[i]}"
done
echo "Debian $release: both README commands passed as a user with sudo, the first also as root"
echo "$release: $tests_passed passed, $tests_failed failed"
