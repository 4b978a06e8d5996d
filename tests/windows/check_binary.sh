#!/usr/bin/env bash
# Checks the Windows build as a file, with MinGW's binutils:
#   check_binary.sh imports EXE        the program imports only DLLs that every Windows has
#   check_binary.sh exit-routing OBJ   the entry point reaches GLUT through freeglut's
#                                      ...WithExit forms, so GLUT ends the process through
#                                      this program's own C library
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: check_binary.sh imports|exit-routing FILE" >&2; exit 2; }
check=$1
file=$2
[ -f "$file" ] || { echo "check_binary: $file is missing; scripts/build-windows.sh builds it" >&2; exit 1; }

fail() {
    echo "check_binary: $*" >&2
    exit 1
}

# Windows' own DLLs (names compared in lower case); anything else would have to travel with
# the .exe: freeglut, libstdc++, libgcc or winpthread among them.
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll "

case "$check" in
imports)
    imports=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z')
    [ -n "$imports" ] || fail "no import table found in $file"
    for dll in $imports; do
        [[ "$system_dlls" == *" $dll "* ]] || fail "$file imports $dll, which is not one of Windows' own DLLs"
    done
    # The program draws with GL and ends through the C library: both must be imported.
    for dll in opengl32.dll msvcrt.dll; do
        [[ " $(echo $imports) " == *" $dll "* ]] || fail "$file does not import $dll"
    done
    echo "imports only Windows' own DLLs:" $imports
    ;;
exit-routing)
    undefined=$(x86_64-w64-mingw32-nm --undefined-only "$file" | awk '{ print $NF }')
    for symbol in __glutInitWithExit __glutCreateWindowWithExit; do
        grep -qx "$symbol" <<<"$undefined" || fail "$file does not call $symbol"
    done
    for symbol in glutInit glutCreateWindow; do
        ! grep -qx "$symbol" <<<"$undefined" || fail "$file calls $symbol directly, bypassing the exit routing"
    done
    echo "glutInit and glutCreateWindow are entered through __glutInitWithExit and __glutCreateWindowWithExit"
    ;;
*)
    fail "no check '$check'"
    ;;
esac
