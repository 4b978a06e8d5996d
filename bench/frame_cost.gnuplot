# Frame cost against pixel count on log-log axes: Exemplo's frame in each polygon mode and
# the floor's. Called by scripts/bench.sh with the variables data and output set.
set terminal pngcairo size 820,560 font "sans,11"
set output output
set title "One frame off-screen (OSMesa, llvmpipe): CPU time against window size"
set logscale xy
set xlabel "pixels in the window"
set ylabel "CPU time per frame, ms"
set xtics ("400x400" 160000, "1280x720" 921600, "1920x1080" 2073600, "3840x2160" 8294400)
set xrange [120000:11000000]
set grid
set key top left
plot data index 0 using 1:2 with linespoints lw 2 pt 7 title "Exemplo, filled (F2)", \
     data index 1 using 1:2 with linespoints lw 2 pt 5 title "Exemplo, outlines (F3)", \
     data index 2 using 1:2 with linespoints lw 2 pt 9 title "Exemplo, points (F4)", \
     data index 3 using 1:2 with linespoints lw 2 pt 13 dt 2 lc rgb "black" title "floor"
