#!/usr/bin/env bash
# Draws a frame of the program with Mesa off-screen, as a binary PPM, building the drawing
# tool first (tests/render/first_frame_main.cpp). Usage: draw-frame.sh OUTPUT.ppm
# [ANGLE_X ANGLE_Y ANGLE_Z TICKS]: with the output alone the first frame, otherwise the figure
# turned so and the small cubes slid that many ticks. scripts/make-icons.sh and
# scripts/make-scene-picture.sh draw with it.
set -euo pipefail
output=$(realpath -m "$1")
shift
cd "$(dirname "${BASH_SOURCE[0]}")/.."
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

scripts/install-deps.sh run test

cmake -S . -B build >/dev/null
cmake --build build --target exemplo_first_frame -j"$jobs"
# The small cubes' trace lines, which the tool writes as the program does, are not wanted here.
build/tests/render/exemplo_first_frame "$output" "$@" >/dev/null
