#!/usr/bin/env bash
# Checks the Windows build as a file, with MinGW's binutils:
#   check_binary.sh imports EXE        the program imports only DLLs that every Windows has
#   check_binary.sh exit-routing OBJ   the entry point reaches GLUT through freeglut's
#                                      ...WithExit forms, so GLUT ends the process through
#                                      this program's own C library
#   check_binary.sh resources EXE VERSION
#                                      the program carries its icon (as GLUT_ICON, which
#                                      freeglut gives the window) and its version details
#   check_binary.sh notices MAP NOTICES
#                                      every library the link map shows built into the
#                                      program has its part in the third-party notices
set -euo pipefail

[ $# -ge 2 ] || { echo "usage: check_binary.sh imports|exit-routing|resources|notices FILE [MORE]" >&2; exit 2; }
check=$1
file=$2
[ -f "$file" ] || { echo "check_binary: $file is missing; scripts/build-windows.sh builds it" >&2; exit 1; }

# shellcheck source=scripts/lib.sh
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/lib.sh"

# Windows' own DLLs (names compared in lower case); anything else would have to travel with
# the .exe: freeglut, libstdc++, libgcc or winpthread among them.
system_dlls=" advapi32.dll gdi32.dll kernel32.dll msvcrt.dll opengl32.dll user32.dll winmm.dll "

case "$check" in
imports)
    imports=$(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]')
    [ -n "$imports" ] || fail "no import table found in $file"
    for dll in $imports; do
        [[ "$system_dlls" == *" $dll "* ]] || fail "$file imports $dll, which is not one of Windows' own DLLs"
    done
    # The program draws with GL and ends through the C library: both must be imported.
    for dll in opengl32.dll msvcrt.dll; do
        [[ " $(tr '\n' ' ' <<<"$imports") " == *" $dll "* ]] || fail "$file does not import $dll"
    done
    echo "imports only Windows' own DLLs: $(tr '\n' ' ' <<<"$imports")"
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
resources)
    version=${3:?the version the program must carry}
    rc=$(x86_64-w64-mingw32-windres -i "$file" -O rc) || fail "windres cannot read the resources of $file"
    # The icon group, with the sizes Windows shows (256 is written as 0).
    icon=$(sed -n '/^"GLUT_ICON" 14/,/^END/p' <<<"$rc")
    [ -n "$icon" ] || fail "$file has no icon named GLUT_ICON"
    sizes=$(sed -n 's/^ *"\\\([0-7]*\)\\.*Element no.*/\1/p' <<<"$icon" | while read -r octal; do echo $((8#$octal)); done | sort -n | tr '\n' ' ')
    [ "$sizes" = "0 16 24 32 48 64 " ] || fail "the icon's sizes are ${sizes:-none}, not 16 to 64 and 256"
    for value in "ProductName\", \"Exemplo" "ProductVersion\", \"$version" "FileVersion\", \"$version" \
        "OriginalFilename\", \"exemplo.exe" "LegalCopyright\", \"Copyright"; do
        grep -qF "VALUE \"$value" <<<"$rc" || fail "the version details of $file have no $value"
    done
    grep -q 'LegalCopyright.*MIT licence' <<<"$rc" || fail "the version details of $file do not name the MIT licence"
    grep -q "FILEVERSION ${version//./, }, 0" <<<"$rc" || fail "the file version of $file is not $version"
    echo "$file carries its icon (16 to 256 pixels) and version $version"
    ;;
notices)
    notices=${3:?the third-party notices}
    [ -f "$notices" ] || fail "$notices is missing"
    # What the linker took: archive members, and the objects it loaded whole.
    parts=$({
        sed -n '/^Archive member included/,/^Discarded input sections/p' "$file" | sed -n 's|^\([^ ]*\.a\)(.*|\1|p'
        sed -n 's|^LOAD \(.*\.o\)$|\1|p' "$file"
    } | sed 's|.*/||' | sort -u)
    [ -n "$parts" ] || fail "$file lists nothing built in; is it a link map?"
    needed=()
    for part in $parts; do
        case "$part" in
        libexemplo_core.a | objects.a) continue ;;
        libfreeglut_static.a | libfreeglut.a) needed+=("freeglut") ;;
        libpthread.a | libwinpthread.a) needed+=("winpthreads") ;;
        crt2.o | libmingw32.a | libmingwex.a | libmsvcrt.a | libmoldname.a) needed+=("mingw-w64 runtime") ;;
        crtbegin.o | crtend.o | libgcc.a | libgcc_eh.a | libstdc++.a | libsupc++.a) needed+=("GCC runtime libraries") ;;
        # Import libraries of Windows' own DLLs, from mingw-w64.
        libadvapi32.a | libcomdlg32.a | libgdi32.a | libkernel32.a | libole32.a | liboleaut32.a | libopengl32.a | \
            libshell32.a | libuser32.a | libuuid.a | libwinmm.a | libwinspool.a) needed+=("mingw-w64 runtime") ;;
        *) fail "$part is built into the program, and no part of $(basename "$notices") is known to cover it" ;;
        esac
    done
    for heading in $(printf '%s\n' "${needed[@]}" | sort -u | tr ' ' '_'); do
        heading=${heading//_/ }
        # A part's notices begin with its name, underlined.
        grep -A1 -x "$heading" "$notices" | grep -q '^---*$' || fail "$(basename "$notices") has no part for $heading"
    done
    echo "every library built into the program has its notices: $(printf '%s\n' "${needed[@]}" | sort -u | tr '\n' ';')"
    ;;
*)
    fail "no check '$check'"
    ;;
esac
