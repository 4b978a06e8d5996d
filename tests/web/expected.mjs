// What the page cases expect, written once: the shared case tables of tests/data (the key echo
// table, the frames' probes), the controls' table's buttons, the help as the desktop's tests
// keep it, and the console's echo lines.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { check } from './core.mjs';
import { readControls } from '../../scripts/controls.mjs';

// The engines every page case runs in, unless it names fewer.
export const engines = ['chromium', 'firefox', 'webkit'];

const testsDir = join(dirname(fileURLToPath(import.meta.url)), '..');

export function readCaseTable(name, separator = null) {
    const rows = [];
    for (const line of readFileSync(join(testsDir, 'data', name), 'utf8').split('\n')) {
        const text = line.trim();
        if (text === '' || text.startsWith('#'))
            continue;
        rows.push(separator ? line.split(separator).map((field) => field.trim()) : text.split(/\s+/));
    }
    return rows;
}

// The page's buttons as the controls' table gives them (docs/controls.md), in their order:
// their Portuguese and English texts, and the event each hands the program (kind, code).
export const tableButtons = readControls().filter((c) => c.pt.button).map((c) => ({ pt: c.pt.button, en: c.en.button, ...c.events[0] }));

// The Portuguese text of the button that hands the program this event.
export function buttonText(kind, code) {
    const button = tableButtons.find((b) => b.kind === kind && b.code === code);
    check(button, `docs/controls.md gives no button for ${kind} ${code}`);
    return button.pt;
}

export const colours = {
    black: [0, 0, 0], red: [1, 0, 0], green: [0, 1, 0], blue: [0, 0, 1], magenta: [1, 0, 1], yellow: [1, 1, 0],
};
// As the desktop's probes (tests/support/frame_probes.h): every channel within this of the colour.
const colourTolerance = 0.1;

export function isNear(actual, expected) {
    return actual !== null && actual.every((channel, i) => Math.abs(channel - expected[i]) <= colourTolerance);
}

// Where the scene lands in a window: 40 pixels a unit, the origin on the pixel corner at
// the centre (tests/support/frame_probes.h's ViewMap); fewer on a picture shown smaller.
export class ViewMap {
    constructor(width, height, unit = 40) { this.width = width; this.height = height; this.unit = unit; }
    cornerX(x) { return this.width / 2 + x * this.unit; }
    cornerY(y) { return this.height / 2 - y * this.unit; }
    column(x) { return Math.floor(this.cornerX(x)); }
    row(y) { return Math.floor(this.cornerY(y)); }
}

function pixelOf(position, toPixel) {
    const match = /^(-?[0-9.]+)(?:([+-][0-9]+)px)?$/.exec(position);
    if (!match)
        throw new Error(`bad probe position ${position}`);
    return toPixel(Number(match[1])) + Number(match[2] || 0);
}

// A probe holds where its pixel, or one of its others, has the colour.
export function probeTable(name, view = new ViewMap(400, 400)) {
    return readCaseTable(name, '|').map(([what, x, y, colour, also]) => {
        const probe = { what, x: pixelOf(x, (v) => view.column(v)), y: pixelOf(y, (v) => view.row(v)), colour: colours[colour] };
        probe.others = [[also.startsWith('left') ? probe.x - 1 : probe.x, also.includes('above') ? probe.y - 1 : probe.y]];
        return probe;
    });
}

export function failedProbes(capture, probes) {
    const failures = [];
    for (const p of probes) {
        if ([[p.x, p.y], ...(p.others || [])].some(([x, y]) => isNear(capture.at(x, y), p.colour)))
            continue;
        failures.push(`${p.what} at (${p.x}, ${p.y}): expected ${p.colour}, found ${capture.at(p.x, p.y)}`);
    }
    return failures;
}

// The help as the desktop tests expect it in UTF-8, taken from their own header.
export function expectedHelpLines() {
    const header = readFileSync(join(testsDir, 'support', 'expected_help.h'), 'utf8');
    const unescape = (literal) => Buffer.from(literal.replace(/\\x([0-9A-Fa-f]{2})|\\n|\\(.)/g,
        (all, hex, other) => (hex ? String.fromCharCode(parseInt(hex, 16)) : other ?? '\n')), 'latin1');
    const letters = {};
    for (const [, name, utf8] of header.matchAll(/const std::string (\w+) = utf8 \? "([^"]*)"/g))
        letters[name] = unescape(utf8);
    const expression = header.slice(header.indexOf('return'), header.indexOf(';', header.indexOf('return')));
    const parts = [...expression.matchAll(/"((?:[^"\\]|\\.)*)"|(\w+)/g)].filter(([, literal, name]) => literal !== undefined || letters[name]);
    const text = Buffer.concat(parts.map(([, literal, name]) => (literal !== undefined ? unescape(literal) : letters[name]))).toString('utf8');
    return text.split('\n').slice(0, -1);
}

export const keyEchoLine = (byte) => `Carregou na tecla ${String.fromCharCode(byte)}`;
export const specialEchoLine = (code) => `Carregou na tecla especial ${code}`;
export const mouseEchoLine = (button, state, x, y) => `Mouse button:${button} state:${state} coord:${x} ${y}`;

// The output tokens of key_echo.txt as console lines.
export function outputLines(tokens) {
    return tokens.flatMap((token) => {
        if (token === 'help')
            return expectedHelpLines();
        if (token.startsWith('special:'))
            return [specialEchoLine(Number(token.slice(8)))];
        const character = token.slice(4);
        return [keyEchoLine(character.startsWith('\\x') ? parseInt(character.slice(2), 16) : character.charCodeAt(0))];
    });
}

// The central cube's face: its first and last covered pixel columns (and rows) at a size.
export function sizeProbes(size) {
    const view = new ViewMap(400, 400);
    const half = 40 * size / 2;
    const first = Math.floor(view.cornerX(0) - half - 0.5) + 1;
    const last = Math.ceil(view.cornerX(0) + half - 0.5) - 1;
    const centre = view.column(0);
    const inset = Math.trunc((last - first) / 4) + 1;
    return [
        { what: 'left column of the face', x: first, y: centre + inset, colour: colours.magenta },
        { what: 'left of the face', x: first - 1, y: centre + inset, colour: colours.black },
        { what: 'right column of the face', x: last, y: centre + inset, colour: colours.magenta },
        { what: 'right of the face', x: last + 1, y: centre + inset, colour: colours.black },
        { what: 'top row of the face', x: centre - inset, y: first, colour: colours.magenta },
        { what: 'above the face', x: centre - inset, y: first - 1, colour: colours.black },
        { what: 'bottom row of the face', x: centre - inset, y: last, colour: colours.magenta },
        { what: 'below the face', x: centre - inset, y: last + 1, colour: colours.black },
    ];
}

// The trace as the program works it out: single-precision values, each sum in double.
export function tracePath(count) {
    const step = Math.fround(0.1);
    let offset = 4, inward = true;
    const lines = [];
    for (let i = 0; i < count; ++i) {
        if (inward) {
            lines.push(offset.toFixed(6));
            offset = Math.fround(offset - step);
            inward = !(offset <= 1);
        } else {
            lines.push(`###${offset.toFixed(6)}`);
            offset = Math.fround(step + offset);
            inward = offset >= 4;
        }
    }
    return lines;
}
