// The page object of the page cases: Exemplo's site served (or opened from disk) in one engine's
// browser, and what a case does there and reads back: the console's lines, the canvas as a frame,
// a person's keys, buttons, wheel and fingers, and the waits for each.
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { browserClass, usualLanguages } from './browser_keeper.mjs';
import { Failure, check, checkEqual, eventTimeout, sleep, waitUntil } from './core.mjs';
import { ViewMap, engines, expectedHelpLines, failedProbes, keyEchoLine, probeTable, specialEchoLine } from './expected.mjs';
import { decodePng } from './png.mjs';
import { serveSite } from '../../scripts/serve-site.mjs';

// Two frames the same, every pixel of them: a small cube spinning in place changes a few pixels
// only.
function sameFrame(a, b) {
    return a.width === b.width && a.height === b.height && a.rgb.equals(b.rgb);
}

const stillnessSpan = 400;

// The tests' own key, typed to learn when the program has handled everything sent before it:
// Insert, which every keyboard layout has in the same place and which the program only
// echoes, as GLUT's special key 108.
const markerKey = 'Insert';
const markerEcho = specialEchoLine(108);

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
        const { fromDisk = false, beforeLoad = null, fresh = false, ...launch } = screen;
        const languages = launch.languages || usualLanguages;
        // A page an earlier case of the same launch left running serves this one, where it can be
        // put back to its first state and shown to be in it; else a new one.
        const reusable = !fresh && !fromDisk && !beforeLoad;
        const kept = reusable && browsers ? browsers.takePage(engine, { ...launch, languages }) : null;
        let refused = null;
        if (kept) {
            refused = await kept.putBack();
            if (refused === null)
                return kept;
            await kept.close();
        }
        const page = new ExemploPage();
        // When the case began, its browser was ready, its page loaded, the help read and the
        // first frame seen: where a case's time goes (the runner says it).
        page.times = { began: Date.now() };
        // Whether a later case may have this page once this one has passed (see keepable).
        page.engine = engine;
        page.reusable = reusable;
        page.launch = { ...launch, languages };
        // Why a page kept from an earlier case did not serve, if one did not.
        page.notPutBack = refused;
        page.served = await serveSite(site);
        // The paths the server has answered, each once its answer has gone out: a request is
        // waited for by this, not for a while.
        page.answered = [];
        page.served.server.on('request', (request, response) => response.once('finish', () => page.answered.push(request.url)));
        page.browsers = browsers;
        page.browser = browsers ? await browsers.browserFor(engine, { ...launch, languages })
            : await (await browserClass(engine)).launch({ ...launch, languages });
        page.times.browser = Date.now();
        page.errors = page.browser.errors;
        if (beforeLoad)
            await page.browser.addInitScript(beforeLoad);
        page.url = fromDisk ? pathToFileURL(join(site, 'index.html')).href : page.served.url;
        await page.visit(page.url);
        page.times.loaded = Date.now();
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

    // ---- a page kept for the next case ----

    // What a case sees of the page besides the program's console and frame, to tell it from
    // the page as it first started: its address, language, what it says of the run, its
    // buttons, focus, viewport and scrolling, what the browser says of touch and languages,
    // what the site keeps in the browser's storage. (Its service worker, installed meanwhile,
    // is the offline cases' own, each on a new page.)
    pageState() {
        return this.evaluate(`(() => ({
            url: location.href,
            language: document.documentElement.lang,
            status: document.getElementById('status').textContent,
            restartHidden: document.getElementById('restart').hidden,
            scrollback: document.getElementById('scrollback').textContent,
            buttons: Array.from(document.querySelectorAll('button'), (b) => [b.id, b.textContent, b.getAttribute('aria-label'), b.disabled, b.hidden]),
            focus: document.activeElement && document.activeElement.id,
            viewport: [innerWidth, innerHeight, devicePixelRatio, scrollX, scrollY],
            canvas: (({ left, top, width, height }) => [left, top, width, height])(document.getElementById('canvas').getBoundingClientRect()),
            touch: navigator.maxTouchPoints,
            languages: navigator.languages,
            storage: Object.entries(localStorage),
        }))()`);
    }

    // After a case has passed: whether its page can serve the next case of its launch. Not a page
    // its case asked to be its alone (`fresh`), opened from disk or with a script before its own;
    // nor one whose run has ended, or that shows another address than its own.
    async keepable() {
        if (!this.reusable || !this.firstFrame)
            return false;
        try {
            return await this.evaluate('location.href') === this.url && !(await this.runEnded());
        } catch {
            return false;
        }
    }

    // Puts a kept page back to its first state for the next case and shows that it is there:
    // the scene reset and filled (i, then F2), every line they bring read, the frame the same as
    // the first frame pixel for pixel and the page the same as it first was (pageState); then the
    // help written again (h), which the case's started() reads, as from a page just opened. Gives
    // null, or what was not as at first.
    async putBack() {
        this.times = { began: Date.now() };
        this.errors.length = 0;
        if (this.browser.consoleErrors)
            this.browser.consoleErrors.length = 0;
        try {
            await this.focusThePicture();
            this.cursor = (await this.allLines()).length;
            for (const [keysym, echo] of [['i', keyEchoLine(105)], ['F2', specialEchoLine(2)]]) {
                await this.type(keysym);
                // The trace of cubes still moving may come before the reset's echo, none after.
                const lines = await this.waitUntil(async () => {
                    const since = (await this.allLines()).slice(this.cursor);
                    const at = since.indexOf(echo);
                    return at < 0 ? null : since.slice(0, at + 1);
                }, `the echo of ${keysym}, putting the page back`, 5000);
                this.cursor += lines.length;
                if (keysym === 'F2' && lines.length !== 1)
                    return `lines after the reset: ${JSON.stringify(lines.slice(0, -1))}`;
            }
            const same = await this.waitUntil(async () => sameFrame(await this.capture(), this.firstFrame), 'the first frame', 5000)
                .catch(() => false);
            if (!same)
                return 'the frame is not the first frame';
            const state = JSON.stringify(await this.pageState());
            if (state !== this.firstState)
                return `the page is not as it first was: ${state}, at first ${this.firstState}`;
            await this.type('h');
        } catch (error) {
            return error.message;
        }
        this.reused = true;
        this.times.browser = this.times.loaded = Date.now();
        return null;
    }

    evaluate(expression) { return this.browser.evaluate(expression); }

    waitUntil(condition, what, timeout = eventTimeout) {
        return waitUntil(condition, what, timeout);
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

    // The lines from line `from` on, as allLines counts them, without the earlier ones sent back.
    async linesFrom(from) {
        return this.evaluate(`Array.from(document.querySelectorAll('#console-lines > div'), (block) => block.textContent).join('').split('\\n').slice(${from}, -1)`);
    }

    async takeLines(count, timeout = eventTimeout) {
        const lines = await this.waitUntil(async () => {
            const since = await this.linesFrom(this.cursor);
            return since.length >= count ? since : null;
        }, `${count} console lines after line ${this.cursor}`, timeout);
        const taken = lines.slice(0, count);
        this.cursor += count;
        return taken;
    }

    // The lines up to and with `last`, however many trace lines come before it, taken; a failed
    // check naming `what` if it has not come within the time.
    async takeLinesUntil(last, what, timeout = eventTimeout) {
        const lines = await this.waitUntil(async () => {
            const since = await this.linesFrom(this.cursor);
            const at = since.indexOf(last);
            return at < 0 ? null : since.slice(0, at + 1);
        }, `${JSON.stringify(last)} (${what})`, timeout);
        this.cursor += lines.length;
        return lines;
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
            since = await this.linesFrom(this.cursor);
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
        await this.showFrames(2);
    }

    // Until the browser has shown `count` more frames of the page: a span kept by the page's own
    // clock, which a busy machine stretches as it stretches the program's, where a fixed time
    // would not be.
    showFrames(count) {
        return this.evaluate(`new Promise((done) => {
            let left = ${count};
            const next = () => (--left > 0 ? requestAnimationFrame(next) : done());
            requestAnimationFrame(next);
        })`);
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

    // The canvas as the page shows it: its own pixels at 1:1, fewer on a narrow screen. A driver
    // whose screenshots are of the whole viewport gives the frame of the box itself.
    async capture() {
        const box = this.box || (this.box = await this.canvasBox());
        return this.browser.frame ? this.browser.frame(box) : decodePng(await this.browser.screenshot(box));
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
            if (sameFrame(after, unchanged))
                return after;
        }
    }

    async waitForUnchangedFrame(what, timeout) {
        let last = null, since = Date.now();
        return this.waitUntil(async () => {
            const now = await this.capture();
            if (!last || !sameFrame(now, last)) {
                last = now;
                since = Date.now();
                return null;
            }
            return Date.now() - since >= stillnessSpan ? now : null;
        }, `the figure to stay still (${what})`, timeout);
    }

    // Two different frames in a row: the figure moves.
    async waitUntilMoving(what) {
        let last = await this.capture();
        await this.waitUntil(async () => {
            const now = await this.capture();
            const moved = !sameFrame(now, last);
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
    // On a page kept from an earlier case (putBack), the help written again and its h's echo,
    // and the first frame shown again; as at a page's first start, the first frame and the page's
    // state are kept to show it back in that state later.
    async started() {
        await this.expectLines(expectedHelpLines(), 'the help at start');
        if (this.reused && !this.times.help)
            await this.expectLines([keyEchoLine(104)], 'the echo of h, the help written again on a page put back');
        this.times.help ??= Date.now();
        await this.waitForProbes(await this.firstFrameProbes(), 'the first frame');
        this.times.firstFrame ??= Date.now();
        checkEqual('picture-keys', await this.evaluate('document.activeElement && document.activeElement.id'), 'the focus at load');
        if (!this.firstFrame && this.reusable) {
            this.firstFrame = await this.capture();
            this.firstState = JSON.stringify(await this.pageState());
        }
        return this;
    }
}
