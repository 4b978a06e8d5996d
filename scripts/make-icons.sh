#!/usr/bin/env bash
# Makes the desktop icons from the program's first frame, drawn by Mesa off-screen, in the
# sizes desktops use: packaging/unix/icons/exemplo-SIZE.png. They are committed; run this
# again when the first frame changes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The sizes are those the install rules name.
read -r -a sizes <<<"$(sed -n 's/^set(exemplo_icon_sizes \(.*\))$/\1/p' packaging/CMakeLists.txt)"
[ ${#sizes[@]} -gt 0 ] || { echo "make-icons: no icon sizes in packaging/CMakeLists.txt" >&2; exit 1; }
icons=packaging/unix/icons

frame=$(mktemp "${TMPDIR:-/tmp}/exemplo-first-frame.XXXXXX.ppm")
trap 'rm -f "$frame"' EXIT
scripts/draw-frame.sh "$frame"

mkdir -p "$icons"
for size in "${sizes[@]}"; do
    # No time stamps in the files, so that the same frame always gives the same bytes.
    convert "$frame" -filter Lanczos -resize "${size}x${size}" -strip \
        -define png:exclude-chunks=date,time "$icons/exemplo-$size.png"
done
echo "Icons: $icons/exemplo-{$(IFS=,; echo "${sizes[*]}")}.png"
