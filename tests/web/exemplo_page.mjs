// Exemplo's page in headless Chromium, as the browser tests see it: its console lines, its
// canvas read back pixel by pixel, and the keys and buttons a person would press over it.
// The case tables are those of the desktop suites (tests/data), read here the same way.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { eventTimeout } from './chromium.mjs';
import { withTimeout } from './x_session.mjs';
import { decodePng } from './png.mjs';
import { readControls } from '../../scripts/controls.mjs';
import { serveSite } from '../../scripts/serve-site.mjs';

// The engines, each behind the same small driver (see chromium.mjs).
export const engines = ['chromium', 'firefox', 'webkit'];

const testsDir = join(dirname(fileURLToPath(import.meta.url)), '..');

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Failure extends Error {}

export function check(condition, message) {
    if (!condition)
        throw new Failure(message);
}

export function checkEqual(expected, actual, what) {
    const e = JSON.stringify(expected), a = JSON.stringify(actual);
    check(e === a, `${what}:\n  expected ${e}\n  found    ${a}`);
}

// ---- the shared tables ----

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

// The figure's signature: a grid of samples over the canvas, to tell one frame from another.
function signature(capture) {
    const samples = [];
    for (let y = 5; y < capture.height; y += 10)
        for (let x = 5; x < capture.width; x += 10)
            samples.push(capture.at(x, y).map((c) => Math.round(c * 255)).join(','));
    return samples.join(' ');
}

const stillnessSpan = 400;

// The tests' own key, typed to learn when the program has handled everything sent before it:
// Insert, which every keyboard layout has in the same place and which the program only
// echoes, as GLUT's special key 108.
const markerKey = 'Insert';
const markerEcho = specialEchoLine(108);

const browserClass = async (engine) => (await import(`./${engine}.mjs`)).Browser;

// The options of a launch that a started browser can change for each page: Chromium gives each
// case a page of its own with its own viewport and touch screen, in a context where it installs
// web apps if asked; Firefox and WebKit keep the
// window and the X server they started with, Firefox takes the languages and WebGL of each
// case as its settings page would set them, and neither has a touch screen to change.
const perPageOptions = { chromium: ['width', 'height', 'mobile', 'touch', 'installable'], firefox: ['languages', 'webgl', 'touch'], webkit: ['touch'] };

// The visitor's languages where a case names none.
const usualLanguages = ['pt-PT', 'pt'];

// What tells one launch from another: the options a started browser cannot change per page.
function launchKey(engine, launch) {
    return JSON.stringify([engine, Object.entries(launch).filter(([name]) => !perPageOptions[engine].includes(name)).sort()]);
}

// Keeps a browser running from case to case, where the next case asks for the same launch;
// starting a browser costs more than most cases do. Most cases ask for the usual launch, and
// the few that ask for another (no WebGL, other languages, a keyboard layout) come between
// them. Firefox takes some six seconds to start, the others one or two: its usual browser
// waits for the case after on a blank page, with one other kept beside it, where a second
// Chromium kept waiting made the cases beside it slower than starting it again did. A browser
// that a case left failing, or that no longer runs, is closed and started anew, so that one
// case's trouble stays its own.
const keepsAnotherBeside = { chromium: false, firefox: true, webkit: false };

export class BrowserKeeper {
    constructor() {
        this.usual = null;
        this.other = null;
        this.current = null;
        this.cases = 0;
    }

    // A case begins: what it is given back is what closeAfter takes.
    caseStarted() {
        return ++this.cases;
    }

    // Closes the browser of the case that `caseStarted` numbered, unless a later case has
    // begun meanwhile (one cut short ends after the next has started) and uses it now.
    async closeAfter(caseNumber) {
        if (caseNumber === this.cases && this.current)
            await this.closeOne(this.current);
    }

    async browserFor(engine, launch) {
        const pageOptions = Object.fromEntries(perPageOptions[engine].filter((name) => name in launch).map((name) => [name, launch[name]]));
        const key = launchKey(engine, launch);
        const usual = key === launchKey(engine, { languages: usualLanguages });
        const slot = keepsAnotherBeside[engine] && !usual ? 'other' : 'usual';
        const kept = this[slot];
        // The browser the last case used, where it stays beside this one, waits on a blank page
        // rather than the last case's: an animating page would take the processors from this case.
        const previous = this.current;
        this.current = null;
        if (previous && previous !== kept && previous.browser.alive())
            await previous.browser.nextCase().catch(() => this.closeOne(previous));
        if (kept?.key === key && kept.browser.alive()) {
            try {
                await kept.browser.nextCase(pageOptions);
                this.current = kept;
                return kept.browser;
            } catch {
                // It could not be made ready: a new one below.
            }
        }
        if (kept)
            await this.closeOne(kept);
        const browser = await (await browserClass(engine)).launch(launch);
        this.current = this[slot] = { key, slot, browser };
        return browser;
    }

    async closeOne(kept) {
        this.forget(kept);
        await withTimeout(kept.browser.close(), 'the browser to close', 30000).catch(() => kept.browser.kill());
    }

    forget(kept) {
        if (this[kept.slot] === kept)
            this[kept.slot] = null;
        if (this.current === kept)
            this.current = null;
    }

    async close() {
        for (const kept of [this.usual, this.other].filter(Boolean))
            await this.closeOne(kept);
    }

    // At once, when a case has run out of time: whatever it still waits for then fails. The
    // browser of that case goes; one kept waiting for later cases stays.
    kill() {
        const kept = this.current;
        if (kept) {
            this.forget(kept);
            kept.browser.kill();
        }
    }
}

export class ExemploPage {
    // `engine`: one of engines; `screen`: the browser's launch options (a viewport, a
    // phone's, no WebGL, the visitor's languages: Portuguese unless others are given), with
    // `fromDisk` to open the site's index.html as a file rather than from the server, and
    // `beforeLoad`, a script run before the page's own (where the engine can). `browsers`, where
    // given, lends a browser started for an earlier case with the same launch (see
    // BrowserKeeper), which the page then leaves running when it closes.
    static async open(engine, screen = {}, browsers = null) {
        const site = process.env.EXEMPLO_WEB_SITE;
        check(site, 'EXEMPLO_WEB_SITE names no site');
        check(engines.includes(engine), `no browser engine named ${engine}`);
        const { fromDisk = false, beforeLoad = null, ...launch } = screen;
        const languages = launch.languages || usualLanguages;
        const page = new ExemploPage();
        page.served = await serveSite(site);
        // The paths the server has answered, each once its answer has gone out: a request is
        // waited for by this, not for a while.
        page.answered = [];
        page.served.server.on('request', (request, response) => response.once('finish', () => page.answered.push(request.url)));
        page.browsers = browsers;
        page.browser = browsers ? await browsers.browserFor(engine, { ...launch, languages })
            : await (await browserClass(engine)).launch({ ...launch, languages });
        page.errors = page.browser.errors;
        if (beforeLoad)
            await page.browser.addInitScript(beforeLoad);
        page.url = fromDisk ? pathToFileURL(join(site, 'index.html')).href : page.served.url;
        await page.visit(page.url);
        // WebKitGTK takes the visitor's languages from a locale this machine may not have: the
        // page's own switch gives the one asked for there.
        const wanted = languages[0].split('-')[0];
        if (engine === 'webkit' && await page.language() !== wanted)
            await page.switchLanguage();
        return page;
    }

    // Opens the page at `url` (another site's, its storage cleared as the driver's navigate
    // does), or with none the same page again as the visitor's reload does, what the site
    // left in the browser kept; its console and canvas new.
    async visit(url = null) {
        // The page before is marked, so that it is not taken for the new one.
        await this.evaluate('window.exemploPageBefore = true').catch(() => {});
        if (url)
            await this.browser.navigate(url);
        else
            await this.evaluate('location.reload()');
        this.cursor = 0;
        this.box = null;
        // Until the page is parsed, questions would reach the page before it.
        await this.waitUntil(() => this.evaluate(`window.exemploPageBefore === undefined &&
            document.getElementById('language') !== null && document.getElementById('language').textContent !== ''`).catch(() => false), 'the page');
    }

    // The language the page is in, as its root element says.
    language() {
        return this.evaluate('document.documentElement.lang');
    }

    // The page's own switch to its other language, clicked.
    switchLanguage() {
        return this.evaluate(`document.getElementById('language').click()`);
    }

    async close() {
        if (!this.browsers)
            await this.browser.close();
        this.served.server.close();
    }

    evaluate(expression) { return this.browser.evaluate(expression); }

    async waitUntil(condition, what, timeout = eventTimeout) {
        const end = Date.now() + timeout;
        for (;;) {
            const result = await condition();
            if (result)
                return result;
            check(Date.now() < end, `timed out waiting for ${what}`);
            await sleep(20);
        }
    }

    // ---- the console ----

    // The lines the console shows, each ending in a line feed, in blocks of many lines.
    async allLines() {
        return this.evaluate(`Array.from(document.querySelectorAll('#console-lines > div'), (block) => block.textContent).join('').split('\\n').slice(0, -1)`);
    }

    // How many of the first lines the console has let go.
    async linesLetGo() {
        return this.evaluate(`Number(document.getElementById('scrollback').getAttribute('data-lines-let-go') || 0)`);
    }

    async takeLines(count, timeout = eventTimeout) {
        const lines = await this.waitUntil(async () => {
            const all = await this.allLines();
            return all.length >= this.cursor + count ? all : null;
        }, `${count} console lines after line ${this.cursor}`, timeout);
        const taken = lines.slice(this.cursor, this.cursor + count);
        this.cursor += count;
        return taken;
    }

    // Fewer lines than expected, when no more come, fail as a difference, which shows them.
    async expectLines(expected, what) {
        let taken;
        try {
            taken = await this.takeLines(expected.length);
        } catch (error) {
            if (!/^timed out/.test(error.message))
                throw error;
            taken = (await this.allLines()).slice(this.cursor);
        }
        checkEqual(expected, taken, what);
    }

    // Nothing more on the console than the test has taken. Silence has no event of its own:
    // a marker key is typed, and while the program runs its echo must be the next line, since
    // the program handles keys and buttons in the order they come. Once the run has ended the
    // page takes no more lines, and none may have come since those taken.
    async expectNoFurtherOutput(what = 'no further console lines') {
        if (await this.runEnded()) {
            await this.typeMarkerAfterTheEnd();
            checkEqual([], (await this.allLines()).slice(this.cursor), what);
            return;
        }
        checkEqual([], await this.linesBeforeTheMarkersEcho(what), what);
    }

    // Types the marker key at the picture and takes the lines up to its echo, returning those
    // before it.
    async linesBeforeTheMarkersEcho(what) {
        const focused = await this.evaluate('document.activeElement && document.activeElement.id');
        check(focused === 'picture-keys', `${what}: the marker key would not reach the program, the focus is on ${focused || 'nothing'}`);
        await this.type(markerKey);
        let since = [];
        const lines = await this.waitUntil(async () => {
            since = (await this.allLines()).slice(this.cursor);
            const at = since.indexOf(markerEcho);
            return at < 0 ? null : since.slice(0, at + 1);
        }, `the echo of the marker key (${what})`).catch((error) => {
            throw error instanceof Failure ? new Failure(`${error.message}; the lines since: ${JSON.stringify(since)}`) : error;
        });
        this.cursor += lines.length;
        return lines.slice(0, -1);
    }

    // After the end nothing echoes: the marker key is seen on its way through the page
    // instead, and then two frames, the first of which would show any line written for it
    // or for anything sent before it.
    async typeMarkerAfterTheEnd() {
        await this.actAndWaitForThePage(() => this.type(markerKey), 'keydown', `event.key === '${markerKey}'`, 'the page to have the marker key');
        await this.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
    }

    // Whether the run has ended: the page then says why (the program's end, a lost context, no
    // WebGL) and shows no more lines.
    async runEnded() {
        return (await this.statusText()) !== '';
    }

    async statusText() {
        return this.evaluate(`document.getElementById('status').textContent`);
    }

    // ---- the canvas ----

    async canvasBox() {
        return this.evaluate(`(() => { const box = document.getElementById('canvas').getBoundingClientRect();
            return { x: box.left, y: box.top, width: box.width, height: box.height }; })()`);
    }

    // The canvas as the page shows it: its own pixels at 1:1, fewer on a narrow screen.
    async capture() {
        const box = this.box || (this.box = await this.canvasBox());
        return decodePng(await this.browser.screenshot(box));
    }

    // The first frame's probes, at the size the page shows the picture.
    async firstFrameProbes() {
        const { width } = this.box || (this.box = await this.canvasBox());
        if (width === 400)
            return probeTable('default_frame_probes.txt');
        return probeTable('scaled_frame_probes.txt', new ViewMap(width, width, width / 10));
    }

    async waitForProbes(probes, what) {
        let failures = [];
        try {
            await this.waitUntil(async () => (failures = failedProbes(await this.capture(), probes)).length === 0, what);
        } catch (error) {
            if (!(error instanceof Failure))
                throw error;
        }
        checkEqual([], failures, what);
    }

    // The first frame that stays the same for several ticks, and still does after the program
    // has answered marker keys: a page that stalled keeps its last frame too. The first key's
    // echo shows the page's loop going again, and with it the tick that came due meanwhile;
    // the second key's echo comes a frame or more later, after that tick's frame. The console
    // must have been taken up to date: the markers' echoes must be all that comes meanwhile.
    // Once the run has ended, the markers are seen reaching the page instead.
    async waitUntilStill(what) {
        const end = Date.now() + eventTimeout;
        for (;;) {
            const unchanged = await this.waitForUnchangedFrame(what, end - Date.now());
            for (let marker = 0; marker < 2; ++marker) {
                if (await this.runEnded())
                    await this.typeMarkerAfterTheEnd();
                else
                    checkEqual([], await this.linesBeforeTheMarkersEcho(what), `lines while waiting for the figure to stay still (${what})`);
            }
            const after = await this.capture();
            if (signature(after) === signature(unchanged))
                return after;
        }
    }

    async waitForUnchangedFrame(what, timeout) {
        let last = null, since = Date.now();
        return this.waitUntil(async () => {
            const now = await this.capture();
            const mark = signature(now);
            if (mark !== last) {
                last = mark;
                since = Date.now();
                return null;
            }
            return Date.now() - since >= stillnessSpan ? now : null;
        }, `the figure to stay still (${what})`, timeout);
    }

    // Two different frames in a row: the figure moves.
    async waitUntilMoving(what) {
        let last = signature(await this.capture());
        await this.waitUntil(async () => {
            const now = signature(await this.capture());
            const moved = now !== last;
            last = now;
            return moved;
        }, `the figure to move (${what})`);
    }

    // ---- a person at the page ----

    async type(keysym, held = []) {
        await this.browser.type(keysym, held);
    }

    // Gives the keyboard back to the picture, as the page does when it is clicked.
    async focusThePicture() {
        await this.evaluate(`document.getElementById('picture-keys').focus()`);
    }

    // Does what `act` does and waits until the page has had an event of that type for which
    // `condition` (an expression of `event`) holds, after the page's own listeners: a key or
    // button sent as an X event is on its way when `act` returns.
    async actAndWaitForThePage(act, type, condition = 'true', what = `the page to have its ${type}`) {
        const id = await this.evaluate(`(() => {
            const id = (window.exemploWatches || 0) + 1;
            window.exemploWatches = id;
            const seen = (event) => {
                if (!(${condition}))
                    return;
                window.exemploSeen = id;
                window.removeEventListener('${type}', seen);
            };
            window.addEventListener('${type}', seen);
            return id;
        })()`);
        await act();
        await this.waitUntil(() => this.evaluate(`window.exemploSeen === ${id}`), what);
    }

    // A DOM button (left, middle, right, back, forward) at canvas pixel (x, y) of a canvas
    // shown at 1:1.
    async mouse(kind, x, y, button) {
        const box = this.box || (this.box = await this.canvasBox());
        await this.browser.mouse(kind, box.x + x, box.y + y, button);
    }

    async click(button, x, y) {
        await this.mouse('move', x, y);
        await this.mouse('press', x, y, button);
        await this.mouse('release', x, y, button);
    }

    async wheel(x, y, deltaX, deltaY) {
        const box = this.box || (this.box = await this.canvasBox());
        await this.browser.wheel(box.x + x, box.y + y, deltaX, deltaY);
    }

    // ---- a finger on a touch screen ----

    // A tap at a point of the viewport, in CSS pixels; `hold` keeps the finger down (ms).
    async tap(x, y, hold = 0) {
        await this.browser.touchEvent('start', x, y);
        if (hold > 0)
            await sleep(hold);
        await this.browser.touchEvent('end', x, y);
    }

    // Where the program's pixel (x, y) is on the page, however large the canvas is shown.
    async pagePointOf(x, y) {
        const box = await this.canvasBox();
        return { x: box.x + (x + 0.5) * box.width / 400, y: box.y + (y + 0.5) * box.height / 400 };
    }

    // The page's buttons beneath the canvas, in their order: visible text, accessible name,
    // box and whether they are enabled.
    async pageButtons() {
        return this.evaluate(`Array.from(document.querySelectorAll('#buttons button'), (button) => {
            const box = button.getBoundingClientRect();
            return { text: button.textContent, name: button.getAttribute('aria-label'), disabled: button.disabled,
                     x: box.left, y: box.top, width: box.width, height: box.height };
        })`);
    }

    // Presses the page's button that shows this text, at its centre: a tap where the browser
    // takes touch, else a click of the left button.
    async pressButton(text) {
        const button = (await this.pageButtons()).find((b) => b.text === text);
        check(button, `no button shows ${text}`);
        const [x, y] = [button.x + button.width / 2, button.y + button.height / 2];
        if (this.browser.touch) {
            await this.tap(x, y);
        } else {
            await this.browser.mouse('move', x, y);
            await this.browser.mouse('press', x, y, 'left');
            await this.browser.mouse('release', x, y, 'left');
        }
    }

    // ---- the start every test shares ----

    // The help read in full, the first frame the default one, the canvas holding the keys.
    async started() {
        await this.expectLines(expectedHelpLines(), 'the help at start');
        await this.waitForProbes(await this.firstFrameProbes(), 'the first frame');
        checkEqual('picture-keys', await this.evaluate('document.activeElement && document.activeElement.id'), 'the focus at load');
        return this;
    }
}
