// The benchmark's report, rendered from the figures scripts/bench.sh wrote as data: writes
// FOLDER/report.md (and FOLDER/frame-cost.dat, for the plot) from FOLDER's settings.tsv,
// rounds.tsv, frames.tsv, profile.tsv and web.md. Usage: node scripts/bench-report.mjs FOLDER
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const folder = process.argv[2];
if (!folder) {
    console.error('usage: bench-report.mjs FOLDER');
    process.exit(2);
}

// A TSV file's rows, each an array of its fields; none for a file that is not there.
function rows(name) {
    const path = join(folder, name);
    return existsSync(path) ? readFileSync(path, 'utf8').split('\n').filter(Boolean).map((line) => line.split('\t')) : [];
}

const settings = Object.fromEntries(rows('settings.tsv'));
const rounds = rows('rounds.tsv');
// series, window, pixels, CPU and wall time in ns, own and driver allocations.
const frames = rows('frames.tsv').map(([series, window, pixels, cpu, wall, own, driver]) =>
    ({ series, window, pixels: Number(pixels), cpu: Number(cpu), wall: Number(wall), own: Number(own), driver: Number(driver) }));
// program or floor, place, % of one core.
const profile = rows('profile.tsv');

function median(values) {
    const v = [...values].sort((a, b) => a - b);
    return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
}

// "median [smallest–largest]", each as `format` gives it.
function spread(values, format) {
    if (values.length === 0)
        return '–';
    return `${format(median(values))} [${format(Math.min(...values))}–${format(Math.max(...values))}]`;
}

const fixed = (digits) => (value) => value.toFixed(digits);
const columnOf = (metric, column) => rounds.filter((r) => r[0] === metric).map((r) => Number(r[column]));
const ratiosOf = (metric) => rounds.filter((r) => r[0] === metric && Number(r[2]) > 0).map((r) => Number(r[1]) / Number(r[2]));

// Program, floor and their ratio, round by round.
function row(metric, label, digits, scale, target) {
    const program = spread(columnOf(metric, 1).map((v) => v * scale), fixed(digits));
    const floor = spread(columnOf(metric, 2).map((v) => v * scale), fixed(digits));
    return `| ${label} | ${program} | ${floor} | ${spread(ratiosOf(metric), (v) => `${v.toFixed(2)}x`)} | ${target} |`;
}

const nominalTicks = Number(settings.nominal_ticks);
const tickSeconds = settings.tick_seconds;
function cadenceRow() {
    const ticks = columnOf('cadence', 1);
    return `| Ticks in ${tickSeconds} s while the small cubes move (nominal ${nominalTicks}) | ${spread(ticks, fixed(1))} | – | ` +
        `${spread(ticks.map((t) => 100 * t / nominalTicks), (v) => `${v.toFixed(1)}%`)} of nominal | ≥ 99% |`;
}

const windows = ['400x400', '1280x720', '1920x1080', '3840x2160'];
const series = ['program/fill', 'program/line', 'program/point', 'floor'];
const frameCosts = (name, window) => frames.filter((f) => f.series === name && f.window === window).map((f) => f.cpu / 1000);
function frameRows() {
    return windows.map((window) => {
        const pixels = frames.find((f) => f.window === window)?.pixels ?? '–';
        const cells = series.map((name) => spread(frameCosts(name, window), fixed(2)));
        const ratio = median(frameCosts('program/fill', window)) / median(frameCosts('floor', window));
        return `| ${window} | ${pixels} | ${cells.join(' | ')} | ${ratio.toFixed(2)}x |`;
    });
}

const places = [
    ['own', 'Own code (exemplo, exemplo_floor)'],
    ['driver', 'GL driver (swrast_dri and the drawing code llvmpipe compiles, GLX, glapi, LLVM)'],
    ['x', 'GLUT, Xlib and xcb'],
    ['libc', 'C and C++ libraries (copies and locks for the driver, printf)'],
    ['kernel', 'Kernel (system calls, thread switches)'],
    ['total', 'Total'],
];
function profileRows() {
    if (profile.length === 0)
        return [`perf could not sample the two programs here: ${settings.perf_problem || 'no samples'}`];
    const share = (who, place) => Number(profile.find(([w, p]) => w === who && p === place)?.[2] ?? 0);
    return [
        '| Where the CPU goes, % of one core | Exemplo | Floor | Exemplo − floor |',
        '|---|---|---|---|',
        ...places.map(([place, label]) => {
            const a = share('program', place), b = share('floor', place);
            return `| ${label} | ${a.toFixed(3)} | ${b.toFixed(3)} | ${(a - b >= 0 ? '+' : '')}${(a - b).toFixed(3)} |`;
        }),
    ];
}

// Exemplo's own code's, in its frames: the floor's own code is another program.
const ownAllocations = Math.max(...frames.filter((f) => f.series.startsWith('program/')).map((f) => f.own));
const driverAllocations = (name) => spread(frames.filter((f) => f.series === name).map((f) => f.driver), fixed(0));
const measuredRounds = columnOf('startup', 1).length;
const web = existsSync(join(folder, 'web.md')) ? readFileSync(join(folder, 'web.md'), 'utf8').trimEnd() : '';

const report = [
    '# Exemplo against the floor',
    '',
    `Measured ${settings.measured} by \`bash scripts/bench.sh${settings.quick === 'yes' ? ' --quick' : ''}\`:`,
    `${measuredRounds} round(s), program and floor running side by side in one private Xvfb, which of`,
    'the two starts first taking turns. Each figure is the median with the [smallest–largest]',
    'across rounds; each ratio is Exemplo / floor within a round, so both saw the same load.',
    '',
    '- CPU: run time of every thread of the process, to the nanosecond (`/proc/PID/task/*/schedstat`;',
    '  the utime and stime of `/proc/PID/stat` move in 10 ms steps, too coarse at 1-2% of a core),',
    '  over the same span for both. At rest nothing moves; while everything moves the small',
    '  cubes slide (p) and the figure turns about X (left button). The floor draws the same frame throughout.',
    '- Start-up: a watcher reads the window centre\'s pixel on the X screen every millisecond, from',
    '  just before the exec until the first frame\'s colour shows there.',
    '- Memory: VmHWM and VmRSS of `/proc/PID/status` at the end of each round.',
    '- Ticks: the small cubes\' trace lines, one per tick, counted while everything moves.',
    '',
    '| Figure | Exemplo | Floor | Ratio | Target |',
    '|---|---|---|---|---|',
    row('cpu_rest', `CPU at rest, % of one core (${settings.rest_seconds} s)`, 2, 1, '≤ 1.15x'),
    row('cpu_animating', `CPU while everything moves, % of one core (${settings.animate_seconds} s)`, 2, 1, '≤ 1.15x'),
    row('startup', 'Start-up, exec to first frame on screen, ms', 0, 1, '≤ 1.15x'),
    row('peak_memory', 'Peak resident memory (VmHWM), MiB', 1, 1 / 1024, '≤ 1.05x'),
    row('steady_memory', 'Steady resident memory (VmRSS), MiB', 1, 1 / 1024, '≤ 1.05x'),
    cadenceRow(),
    `| Heap allocations per frame in Exemplo's own code | ${ownAllocations} | – | – | 0 |`,
    '',
    '## Where the time goes',
    '',
    'Both programs once more, side by side with everything moving, sampled by',
    `\`perf record -e cpu-clock\` every 50 µs of CPU time for ${settings.profile_seconds} s, by the library the samples fell in.`,
    '',
    ...profileRows(),
    '',
    '## One frame off-screen',
    '',
    'CPU time of one frame in ms (the whole process, llvmpipe\'s threads included), drawn by',
    `OSMesa under Google Benchmark: median [smallest–largest] of ${settings.frame_repetitions} repetition(s).`,
    'Exemplo\'s frame in each polygon mode (F2 fill, F3 line, F4 point) at the scene\'s defaults;',
    'the floor\'s frame is one triangle and one line.',
    '',
    '| Window | Pixels | Exemplo fill | Exemplo line | Exemplo point | Floor | Fill / floor |',
    '|---|---|---|---|---|---|---|',
    ...frameRows(),
    '',
    `Heap allocations while a frame is drawn, per frame: ${ownAllocations} from Exemplo's own code;`,
    `from the GL driver ${driverAllocations('program/fill')} in Exemplo's filled frame and ${driverAllocations('floor')} in the floor's.`,
    '',
    '![Frame cost against pixel count](frame-cost.png)',
    '',
    '## In a browser',
    '',
    web,
    '',
    '## Machine',
    '',
    `- CPU: ${settings.cpu || 'unknown'}, ${settings.cores} cores`,
    `- Mesa: ${settings.mesa || 'unknown'}; renderer: ${settings.renderer || 'unknown'} (GLX in Xvfb, and OSMesa off-screen)`,
    `- Kernel: ${settings.kernel}`,
];
writeFileSync(join(folder, 'report.md'), report.join('\n') + '\n');

// The plot's data: each series' median cost against the pixel count, a block each.
const plot = series.map((name) => {
    const points = windows.map((window) => [frames.find((f) => f.window === window)?.pixels, median(frameCosts(name, window))])
        .filter(([pixels]) => pixels !== undefined).sort((a, b) => a[0] - b[0]);
    return `# ${name}\n${points.map(([pixels, cost]) => `${pixels} ${cost}`).join('\n')}\n\n\n`;
});
writeFileSync(join(folder, 'frame-cost.dat'), plot.join(''));
