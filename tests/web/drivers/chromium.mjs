// Debian's Chromium, driven over the DevTools protocol through a pipe: no port is opened and
// nothing is fetched but the page. Headless, with the protocol's own keys; or, given a keyboard
// layout, with a window in a private X server and a person's keys on that layout, through XTest.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { chromeRoom } from './x_browser.mjs';
import { watchChild, XSession } from './x_session.mjs';

function chromiumPath() {
    return process.env.EXEMPLO_CHROMIUM || '/usr/bin/chromium';
}

// X keysyms as a US keyboard types them in a browser: DOM key, code, Windows key code, and
// whether Shift is needed (the desktop's XTest presses it in the same cases).
const letterKeys = Object.fromEntries([...'abcdefghijklmnopqrstuvwxyz'].flatMap((c) => [
    [c, { key: c, code: `Key${c.toUpperCase()}`, keyCode: c.toUpperCase().charCodeAt(0) }],
    [c.toUpperCase(), { key: c.toUpperCase(), code: `Key${c.toUpperCase()}`, keyCode: c.toUpperCase().charCodeAt(0), shift: true }],
]));
const digitKeys = Object.fromEntries([...'0123456789'].map((d) => [d, { key: d, code: `Digit${d}`, keyCode: d.charCodeAt(0) }]));
const functionKeys = Object.fromEntries([...Array(12).keys()].map((i) => [`F${i + 1}`, { key: `F${i + 1}`, code: `F${i + 1}`, keyCode: 112 + i }]));
export const domKeys = {
    ...letterKeys, ...digitKeys, ...functionKeys,
    plus: { key: '+', code: 'Equal', keyCode: 187, shift: true },
    minus: { key: '-', code: 'Minus', keyCode: 189 },
    equal: { key: '=', code: 'Equal', keyCode: 187 },
    asterisk: { key: '*', code: 'Digit8', keyCode: 56, shift: true },
    period: { key: '.', code: 'Period', keyCode: 190 },
    comma: { key: ',', code: 'Comma', keyCode: 188 },
    slash: { key: '/', code: 'Slash', keyCode: 191 },
    space: { key: ' ', code: 'Space', keyCode: 32 },
    // Letters beyond ASCII, on keys where a Portuguese keyboard has ç; the page reads event.key.
    ccedilla: { key: '\u00E7', code: 'Semicolon', keyCode: 186 },
    eacute: { key: '\u00E9', code: 'Quote', keyCode: 222 },
    atilde: { key: '\u00E3', code: 'Backslash', keyCode: 220 },
    Tab: { key: 'Tab', code: 'Tab', keyCode: 9 },
    Return: { key: 'Enter', code: 'Enter', keyCode: 13, text: '\r' },
    BackSpace: { key: 'Backspace', code: 'Backspace', keyCode: 8 },
    Delete: { key: 'Delete', code: 'Delete', keyCode: 46 },
    Escape: { key: 'Escape', code: 'Escape', keyCode: 27 },
    Left: { key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37 },
    Up: { key: 'ArrowUp', code: 'ArrowUp', keyCode: 38 },
    Right: { key: 'ArrowRight', code: 'ArrowRight', keyCode: 39 },
    Down: { key: 'ArrowDown', code: 'ArrowDown', keyCode: 40 },
    Page_Up: { key: 'PageUp', code: 'PageUp', keyCode: 33 },
    Page_Down: { key: 'PageDown', code: 'PageDown', keyCode: 34 },
    Home: { key: 'Home', code: 'Home', keyCode: 36 },
    End: { key: 'End', code: 'End', keyCode: 35 },
    Insert: { key: 'Insert', code: 'Insert', keyCode: 45 },
    KP_Delete: { key: 'Delete', code: 'NumpadDecimal', keyCode: 46, location: 3 },
    Shift_L: { key: 'Shift', code: 'ShiftLeft', keyCode: 16, location: 1, modifier: 8 },
    Shift_R: { key: 'Shift', code: 'ShiftRight', keyCode: 16, location: 2, modifier: 8 },
    Control_L: { key: 'Control', code: 'ControlLeft', keyCode: 17, location: 1, modifier: 2 },
    Control_R: { key: 'Control', code: 'ControlRight', keyCode: 17, location: 2, modifier: 2 },
    Alt_L: { key: 'Alt', code: 'AltLeft', keyCode: 18, location: 1, modifier: 1 },
    Alt_R: { key: 'Alt', code: 'AltRight', keyCode: 18, location: 2, modifier: 1 },
};

const buttonBits = { left: 1, right: 2, middle: 4, back: 8, forward: 16 };

// The driver every engine's module offers (this one, firefox.mjs, webkit.mjs): launch,
// navigate, evaluate, screenshot, setViewport, type, mouse, wheel, touch where the engine has
// it, errors and close; and where the engine's protocol has them, addInitScript and
// consoleErrors. Coordinates are CSS pixels of the viewport; keys are X keysyms.
export class Browser {
    // `width` and `height`: the viewport; `mobile` and `touch`: a phone's screen, as the
    // DevTools protocol emulates it; `webgl: false`: a browser without WebGL; `languages`:
    // the visitor's preferred languages, first first; `layout`: an X keyboard layout (as
    // x_session.mjs takes it), which gives the browser a window in a private X server;
    // `installable`: a page in the profile's own context, where Chromium installs web apps (its
    // first page is; see nextCase for the others).
    static async launch({ width = 800, height = 900, mobile = false, touch = false, webgl = true, languages = ['en-US', 'en'], layout = null } = {}) {
        const extraArguments = [...(webgl ? [] : ['--disable-webgl']), `--lang=${languages[0]}`, `--accept-lang=${languages.join(',')}`];
        const profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'exemplo-chromium.'));
        // Headless, it needs no display; given one, ANGLE's SwiftShader tries to reach it and,
        // failing (a private X server already gone, say), leaves the page without WebGL. With a
        // window, the display is its own X server's, which outlives it.
        let x = null;
        let environment = { ...process.env };
        delete environment.DISPLAY;
        delete environment.WAYLAND_DISPLAY;
        if (layout) {
            x = await XSession.start({ width: width + chromeRoom.width, height: height + chromeRoom.height, name: 'chromium', layout });
            environment = x.environment();
            extraArguments.push('--window-position=0,0', `--window-size=${x.screen.width},${x.screen.height}`);
        } else {
            extraArguments.push('--headless=new');
        }
        // Its crash reporter keeps its folder under the configuration home, not the profile, and
        // a page it installs gets a menu entry and icons in the user's data home and ~/.gnome:
        // those too go into the profile, so that nothing is written into the user's home.
        environment.XDG_CONFIG_HOME = profile;
        environment.HOME = profile;
        delete environment.XDG_DATA_HOME;
        const child = spawn(chromiumPath(), [
            // WebGL from the CPU: SwiftShader through ANGLE, on a machine with no GPU.
            '--use-angle=swiftshader',
            '--enable-unsafe-swiftshader',
            // The page put together on the CPU, as Chromium does where it has no GPU: through
            // SwiftShader as well, an animating page took 0.54 of a processor, 0.30 so.
            '--disable-gpu-compositing',
            '--no-sandbox',
            '--no-first-run',
            '--no-default-browser-check',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--disable-extensions',
            '--hide-scrollbars',
            '--mute-audio',
            `--user-data-dir=${profile}`,
            '--remote-debugging-pipe',
            ...extraArguments,
            'about:blank',
        ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], env: environment });
        const browser = new Browser(child, profile, x);
        if (x) {
            x.adopt(child);
            // No window manager gives the window the keyboard: the pointer over it does.
            await x.xdotool(['mousemove', '50', String(chromeRoom.height)]);
        }
        await browser.attach();
        await browser.setViewport(width, height, mobile);
        // Before the page loads, so that it sees a touch screen from its first script on.
        if (touch)
            await browser.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
        return browser;
    }

    constructor(child, profile, x = null) {
        this.engine = 'chromium';
        // Its X server, when it has a window; the keys then go through it.
        this.x = x;
        this.touch = !x;
        this.errors = [];
        this.consoleErrors = [];
        this.child = child;
        this.profile = profile;
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        // The fingers down on the emulated touch screen, by their id.
        this.fingers = new Map();
        this.state = watchChild(child, 'Chromium');
        let buffer = Buffer.alloc(0);
        child.stdio[4].on('data', (data) => {
            buffer = Buffer.concat([buffer, data]);
            for (let end; (end = buffer.indexOf(0)) >= 0; buffer = buffer.subarray(end + 1))
                this.receive(JSON.parse(buffer.subarray(0, end).toString('utf8')));
        });
        this.exited = this.state.exited;
        this.exited.then(() => {
            this.ended = true;
            for (const { reject, method } of this.pending.values())
                reject(new Error(this.state.ended(`${method}: Chromium ended`)));
            this.pending.clear();
        });
    }

    receive(message) {
        if (message.id !== undefined) {
            const call = this.pending.get(message.id);
            this.pending.delete(message.id);
            if (!call)
                return;
            if (message.error)
                call.reject(new Error(`${call.method}: ${message.error.message}`));
            else
                call.resolve(message.result);
            return;
        }
        for (const listener of this.listeners)
            listener(message);
    }

    send(method, params = {}, sessionId = this.sessionId) {
        // Once the browser has gone, nothing would ever answer; nor a page whose renderer crashed.
        if (this.ended)
            return Promise.reject(new Error(this.state.ended(`${method}: Chromium ended`)));
        if (sessionId && sessionId === this.crashedSession)
            return Promise.reject(new Error(`${method}: the page's renderer crashed`));
        const id = this.nextId++;
        const message = { id, method, params };
        if (sessionId)
            message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject, method, sessionId });
            this.child.stdio[3].write(JSON.stringify(message) + '\0');
        });
    }

    on(method, handler) {
        this.listeners.push((message) => {
            if (message.method === method && message.sessionId === this.sessionId)
                handler(message.params);
        });
    }

    // The page the browser starts with, or a page of its own that `nextCase` made.
    async attach(targetId = null) {
        if (!targetId) {
            const { targetInfos } = await this.send('Target.getTargets', {}, null);
            targetId = targetInfos.find((target) => target.type === 'page').targetId;
        }
        const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true }, null);
        this.sessionId = sessionId;
        this.targetId = targetId;
        // A renderer that crashed answers nothing more: what waits on it fails now, not at the
        // case's time limit.
        this.on('Inspector.targetCrashed', () => {
            this.crashedSession = sessionId;
            for (const [id, call] of this.pending) {
                if (call.sessionId === sessionId) {
                    this.pending.delete(id);
                    call.reject(new Error(`${call.method}: the page's renderer crashed`));
                }
            }
        });
        this.on('Runtime.exceptionThrown', (p) => this.errors.push(p.exceptionDetails.exception?.description || p.exceptionDetails.text));
        // What the browser's own console shows as errors: the page's, and the browser's about it
        // (a file that failed to load, say).
        this.on('Runtime.consoleAPICalled', (p) => {
            if (p.type === 'error' || p.type === 'assert')
                this.consoleErrors.push(p.args.map((a) => a.value ?? a.description).join(' '));
        });
        this.on('Log.entryAdded', (p) => {
            if (p.entry.level === 'error')
                this.consoleErrors.push(`${p.entry.text} ${p.entry.url || ''}`.trim());
        });
        // The requests the browser has finished with, loaded or failed, by address: an error it
        // reports of one comes before that.
        this.requestsDone = new Set();
        const addresses = new Map();
        this.on('Network.requestWillBeSent', (p) => addresses.set(p.requestId, p.request.url));
        const done = (p) => this.requestsDone.add(addresses.get(p.requestId));
        this.on('Network.loadingFinished', done);
        this.on('Network.loadingFailed', done);
        await this.send('Inspector.enable');
        await this.send('Page.enable');
        await this.send('Runtime.enable');
        await this.send('Log.enable');
        await this.send('Network.enable');
    }

    // Whether the browser can take another case: it is still running.
    alive() {
        return this.child.exitCode === null && this.child.signalCode === null;
    }

    // A page for the next case, as new as one in a browser just started: a page of its own (its
    // own scripts and emulation), the previous case's pages closed, nothing cached, and each
    // site's storage cleared as it is opened (navigate). The cases share one browser context:
    // a context of its own for each case cost some two processor seconds more a case.
    // `options`: the viewport, touch screen and installable, as Browser.launch takes them. That
    // shared context is off the record, where Chromium installs nothing: a case that installs
    // has its page in the profile's own, its site's storage cleared all the same.
    async nextCase({ width = 800, height = 900, mobile = false, touch = false, installable = false } = {}) {
        if (!this.browserContextId)
            ({ browserContextId: this.browserContextId } = await this.send('Target.createBrowserContext', {}, null));
        const { targetId } = await this.send('Target.createTarget',
            { url: 'about:blank', ...(installable ? {} : { browserContextId: this.browserContextId }) }, null);
        this.errors.length = 0;
        this.consoleErrors.length = 0;
        this.listeners = [];
        this.fingers.clear();
        await this.attach(targetId);
        const { targetInfos } = await this.send('Target.getTargets', {}, null);
        for (const target of targetInfos.filter((t) => t.type === 'page' && t.targetId !== targetId))
            await this.send('Target.closeTarget', { targetId: target.targetId }, null);
        await this.send('Network.clearBrowserCache');
        await this.setViewport(width, height, mobile);
        if (touch)
            await this.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
        if (this.x)
            await this.send('Page.bringToFront');
    }

    // The site's storage is cleared first: the cases share a browser context, and a case's
    // server may listen on a port that an earlier case's had. With a window, the browser is told
    // to bring it to the front, as a click would: with no window manager nothing else makes it
    // the active window, and keys reach no page otherwise.
    async navigate(url) {
        const { protocol, origin } = new URL(url);
        if (protocol === 'http:' || protocol === 'https:' || protocol === 'file:')
            await this.send('Storage.clearDataForOrigin', { origin: protocol === 'file:' ? 'file://' : origin, storageTypes: 'all' });
        await this.send('Page.navigate', { url });
        if (this.x)
            await this.send('Page.bringToFront');
    }

    // A script run in every document before the page's own.
    async addInitScript(source) {
        await this.send('Page.addScriptToEvaluateOnNewDocument', { source });
    }

    // One CSS pixel, one device pixel: the canvas's pixels are the screenshot's.
    async setViewport(width, height, mobile = false) {
        await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile });
    }

    async evaluate(expression) {
        const { result, exceptionDetails } = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
        if (exceptionDetails)
            throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
        return result.value;
    }

    async screenshot(clip) {
        const { data } = await this.send('Page.captureScreenshot', { format: 'png', clip: { ...clip, scale: 1 }, fromSurface: true, optimizeForSpeed: true });
        return Buffer.from(data, 'base64');
    }

    knowsKey(keysym) {
        return this.x !== null || domKeys[keysym] !== undefined;
    }

    async key(type, key, modifiers, autoRepeat = false) {
        const params = { type, key: key.key, code: key.code, windowsVirtualKeyCode: key.keyCode, modifiers, autoRepeat };
        if (key.location)
            params.location = key.location;
        if (key.location === 3)
            params.isKeypad = true;
        const text = key.text ?? (key.key.length === 1 ? key.key : undefined);
        if (type === 'keyDown' && text !== undefined && !(modifiers & 2))
            params.text = text;
        else if (type === 'keyDown')
            params.type = 'rawKeyDown';
        await this.send('Input.dispatchKeyEvent', params);
    }

    // Types the key named by an X keysym, with any keys held (and Shift where the key needs it).
    async type(keysym, held = []) {
        if (this.x)
            return this.x.type(keysym, held);
        const key = domKeys[keysym];
        if (!key)
            throw new Error(`no browser key for ${keysym}`);
        return this.typeDomKey(key, held);
    }

    // Types a key given as the DevTools protocol names it ({ key, code, keyCode }, as in
    // domKeys above), with the keys named in `held` down around it (and Shift where it says so).
    async typeDomKey(key, held = []) {
        const holding = [...held, ...(key.shift ? ['Shift_L'] : [])].map((name) => domKeys[name]);
        let modifiers = 0;
        for (const modifier of holding) {
            await this.key('keyDown', modifier, modifiers);
            modifiers |= modifier.modifier;
        }
        await this.key('keyDown', key, modifiers | (key.modifier || 0));
        await this.key('keyUp', key, modifiers);
        for (const modifier of holding.reverse()) {
            modifiers &= ~modifier.modifier;
            await this.key('keyUp', modifier, modifiers);
        }
    }

    // A key held down as browsers on Windows report it: its press, `repeats` more presses each
    // marked as a repeat, and its release.
    async holdWithRepeats(keysym, repeats) {
        const key = domKeys[keysym];
        for (let press = 0; press <= repeats; ++press)
            await this.key('keyDown', key, key.modifier || 0, press > 0);
        await this.key('keyUp', key, 0);
    }

    // kind: move, press or release; button: left, middle, right, back or forward.
    async mouse(kind, x, y, button = 'left') {
        const type = { move: 'mouseMoved', press: 'mousePressed', release: 'mouseReleased' }[kind];
        const extra = kind === 'move' ? {} : { button, buttons: kind === 'press' ? buttonBits[button] : 0, clickCount: 1 };
        await this.send('Input.dispatchMouseEvent', { type, x, y, ...extra });
    }

    async wheel(x, y, deltaX, deltaY) {
        await this.send('Input.dispatchMouseEvent', { type: 'mouseWheel', x, y, deltaX, deltaY });
    }

    // kind: start, move, end or cancel, of one finger at (x, y).
    async touchEvent(kind, x, y) {
        await this.touches(kind, kind === 'cancel' ? [] : [{ x, y, id: 1 }]);
    }

    // kind: start, move, end or cancel; `fingers` ({ x, y, id }): those that land, move or lift,
    // none for cancel, which ends every touch. The protocol takes on start and move every finger
    // down, and on end those lifted.
    async touches(kind, fingers) {
        const type = { start: 'touchStart', move: 'touchMove', end: 'touchEnd', cancel: 'touchCancel' }[kind];
        let points = fingers;
        if (kind === 'start' || kind === 'move') {
            for (const finger of fingers)
                this.fingers.set(finger.id, finger);
            points = [...this.fingers.values()];
        }
        for (const finger of kind === 'cancel' ? [...this.fingers.values()] : kind === 'end' ? fingers : [])
            this.fingers.delete(finger.id);
        const touchPoints = points.map(({ x, y, id }) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 }));
        await this.send('Input.dispatchTouchEvent', { type, touchPoints });
    }

    // What a browser's input method hands the page: `steps`, the composition as it grows (a dead
    // key's accent, say), then `text` committed; with no steps, text inserted as a phone's
    // keyboard sends it.
    async inputMethod(steps, text) {
        for (const step of steps)
            await this.send('Input.imeSetComposition', { text: step, selectionStart: step.length, selectionEnd: step.length });
        await this.send('Input.insertText', { text });
    }

    // At once, for a browser that does not answer.
    kill() {
        this.child.kill('SIGKILL');
        this.exited.then(() => rmSync(this.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 }));
        this.x?.endNow();
    }

    async close() {
        try {
            await Promise.race([this.send('Browser.close', {}, null), this.exited]);
        } catch {
            // Already gone.
        }
        const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
        await this.exited;
        clearTimeout(timer);
        rmSync(this.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
        if (this.x)
            await this.x.close();
    }
}
