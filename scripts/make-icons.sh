#!/usr/bin/env bash
# Makes the desktop icons from the program's first frame, drawn by Mesa off-screen, in the
# sizes desktops use: packaging/unix/icons/exemplo-SIZE.png, and from those the Windows
# program's icon, packaging/windows/exemplo.ico; and the web site's, src/web/icons/. They are
# committed; run this again when the first frame changes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# The sizes are those the install rules name.
read -r -a sizes <<<"$(sed -n 's/^set(exemplo_icon_sizes \(.*\))$/\1/p' packaging/CMakeLists.txt)"
[ ${#sizes[@]} -gt 0 ] || { echo "make-icons: no icon sizes in packaging/CMakeLists.txt" >&2; exit 1; }
icons=packaging/unix/icons

frame=$(mktemp "${TMPDIR:-/tmp}/exemplo-first-frame.XXXXXX.ppm")
trap 'rm -f "$frame"' EXIT
scripts/draw-frame.sh "$frame"

# resized SIZE OUTPUT [OPTION...]: the frame made SIZE pixels square, then ImageMagick's OPTIONs.
# No time stamps in the files, so that the same frame always gives the same bytes.
resized() {
    local size=$1 output=$2
    shift 2
    convert "$frame" -filter Lanczos -resize "${size}x${size}" "$@" -strip \
        -define png:exclude-chunks=date,time "$output"
}

mkdir -p "$icons"
for size in "${sizes[@]}"; do
    resized "$size" "$icons/exemplo-$size.png"
done
# The sizes Windows shows a program's icon in, from the small list to the large tiles.
windows_icons=()
for size in 16 24 32 48 64 256; do
    windows_icons+=("$icons/exemplo-$size.png")
done
mkdir -p packaging/windows
convert "${windows_icons[@]}" packaging/windows/exemplo.ico
# The site's, for a browser that installs it (its manifest names them): 192 and 512 pixels
# as the desktop's are made, and a maskable one, which a phone cuts to its own shape and keeps
# at least the central circle of 80% of: the figure takes 7/8 of its side, on the frame's
# black, so that its farthest pixel (the triad's corner, 170 of 400 from the centre) lies
# within that circle, 0.37 of the side from the centre.
web_icons=src/web/icons
mkdir -p "$web_icons"
for size in 192 512; do
    resized "$size" "$web_icons/exemplo-$size.png"
done
resized 448 "$web_icons/exemplo-maskable-512.png" -background black -gravity center -extent 512x512
echo "Icons: $icons/exemplo-{$(IFS=,; echo "${sizes[*]}")}.png, packaging/windows/exemplo.ico," \
    "$web_icons/exemplo-{192,512,maskable-512}.png"
