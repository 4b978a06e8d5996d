#!/usr/bin/env bash
# Draws the scene's picture for docs/architecture.md: a frame of the program rendered by Mesa
# off-screen (the same way scripts/make-icons.sh draws the icons), with the figure turned and
# the small cubes part way in, its parts named. Writes docs/scene-parts.png, which is
# committed; run this again when the frame changes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

out=docs/scene-parts.png
# The figure turned 25 degrees about X and 325 about Y, as the left and middle buttons
# would leave it, and 15 ticks of the small cubes (4 units in to 2.5), as p would give.
angle_x=25 angle_y=325 angle_z=0 ticks=15

frame=$(mktemp "${TMPDIR:-/tmp}/exemplo-scene.XXXXXX.ppm")
trap 'rm -f "$frame"' EXIT
scripts/draw-frame.sh "$frame" "$angle_x" "$angle_y" "$angle_z" "$ticks"

# Each label: its side of the picture, a point of the scene (x y z in the figure's units;
# "corner" for a point of the corner triad in its own units), the height of its text, and
# the text. A leader line joins the point to the text.
labels=$(cat <<'END'
right   figure  0     4    0      55  Y axis, green
right   figure  0     2.5  0     105  small cube on the Y axis
right   figure  0.1   0.5  -0.1  155  its top red
right   figure  0.5   -0.1 0     180  its right side green
right   figure  2.5   0    0     240  small cube on the X axis
right   figure  4     0    0     275  X axis, red
left    figure  -0.2  0.2  0.5   150  central cube, front magenta
left    figure  0     0    2.5   210  small cube on the Z axis
left    figure  0     0    4     260  Z axis, blue, towards you
left    corner  0     0    0     320  corner triad: the turn alone
END
)
width=820 column=210

# The frame's transforms (src/render/frame.cpp): the figure's rotations about X, then Y, then
# Z, as glRotatef composes them, so a point turns about Z first; the corner triad is moved
# to (-3, -3) and scaled by a half; the orthographic view puts the origin at the window's
# centre, 40 pixels a unit, y upwards (src/render/projection.cpp). The frame sits between
# the two columns of labels.
draw=$(awk -v ax="$angle_x" -v ay="$angle_y" -v az="$angle_z" -v width="$width" -v column="$column" '
    function rad(d) { return d * atan2(0, -1) / 180 }
    function turn(x, y, z,    c, s, t) {
        c = cos(rad(az)); s = sin(rad(az)); t = x * c - y * s; y = x * s + y * c; x = t
        c = cos(rad(ay)); s = sin(rad(ay)); t = x * c + z * s; z = -x * s + z * c; x = t
        c = cos(rad(ax)); s = sin(rad(ax)); t = y * c - z * s; z = y * s + z * c; y = t
        tx = x; ty = y
    }
    NF {
        if ($2 == "corner") { turn($3 * 0.5, $4 * 0.5, $5 * 0.5); tx -= 3; ty -= 3 }
        else turn($3, $4, $5)
        px = column + 200 + 40 * tx; py = 200 - 40 * ty; ly = $6
        text = $7; for (i = 8; i <= NF; ++i) text = text " " $i
        edge = $1 == "right" ? width - column + 4 : column - 4
        lines = lines sprintf("-draw\nline %.1f,%.1f %d,%d\n", px, py, edge, ly)
        if ($1 == "right") right = right sprintf("-annotate\n+%d+%d\n%s\n", edge + 4, ly - 8, text)
        else left = left sprintf("-annotate\n+%d+%d\n%s\n", width - edge + 4, ly - 8, text)
    }
    END {
        printf "-stroke\n#777777\n%s-stroke\nnone\n", lines
        printf "-gravity\nNorthWest\n%s-gravity\nNorthEast\n%s", right, left
    }' <<<"$labels")

mapfile -t draw_arguments <<<"$draw"
# No time stamps in the file, so that the same frame always gives the same bytes.
convert "$frame" -background black -gravity center -extent "${width}x400" -gravity NorthWest \
    -font DejaVu-Sans -pointsize 12 -fill '#dddddd' "${draw_arguments[@]}" \
    -strip -define png:exclude-chunks=date,time "$out"
echo "Scene picture: $out"
