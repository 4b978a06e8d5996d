// A private X server for a browser with a window (Firefox, WebKitGTK), its own temporary HOME,
// and a person's keys, buttons and wheel sent to it through XTest, as the desktop suite does.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { poll, withTimeout } from '../core.mjs';

// A port that was free a moment ago, for a server that must be told its port up front.
export function freePort() {
    return new Promise((resolve, reject) => {
        const server = createServer();
        server.once('error', reject);
        server.listen(0, '127.0.0.1', () => {
            const { port } = server.address();
            server.close(() => resolve(port));
        });
    });
}

// A child process's end as a promise, and its last output kept for the error that explains it.
export function watchChild(child, name) {
    const state = { output: '', exited: null };
    const keep = (data) => { state.output = (state.output + data).slice(-20000); };
    child.stdout?.on('data', keep);
    child.stderr?.on('data', keep);
    state.exited = new Promise((resolve) => child.once('exit', (code, signal) => {
        state.end = signal ? `killed by ${signal}` : `status ${code}`;
        resolve({ code, signal });
    }));
    // From the start of a line: a line cut short reads as another message.
    state.describe = () => {
        const output = state.output.slice(-3000);
        const lines = state.output.length > output.length ? output.slice(output.indexOf('\n') + 1) : output;
        return `${name}'s last output:\n${lines}`;
    };
    state.ended = (what) => `${what} (${state.end ?? 'still running'}). ${state.describe()}`;
    return state;
}

// Ends a child: politely, then for good after a while; resolves once it is gone.
export async function endChild(child, exited, grace = 5000) {
    if (child.exitCode !== null || child.signalCode !== null)
        return;
    child.kill('SIGTERM');
    const timer = setTimeout(() => child.kill('SIGKILL'), grace);
    await exited;
    clearTimeout(timer);
}

// xmodmap -pke's columns of a key, for a layout of one group: its first and second levels,
// the same two again (the second group's, a copy), then its third and fourth (AltGr).
const levelOfColumn = [0, 1, null, null, 2, 3];
// Other names of symbols, as xmodmap does not name them.
const keysymAliases = { Page_Up: 'Prior', Page_Down: 'Next' };

const buttons = { left: 1, middle: 2, right: 3 };

// What is still running or lying about when the test's process ends without closing its
// browser (an uncaught error, say): an X server, a browser and its driver do not end with it.
const leftOver = new Set();
process.once('exit', () => {
    for (const session of leftOver)
        session.endNow();
    if (sharedCache)
        rmSync(sharedCache, { recursive: true, force: true });
});

// What the browsers of this process may share, being only a cache: GStreamer's list of its
// plugins, which it makes wherever it is missing by loading every plugin (most of a processor
// second), once rather than in each new HOME (WebKitGTK starts it with each browser).
let sharedCache = null;
function sharedCacheFolder() {
    sharedCache ??= mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'exemplo-shared-cache.'));
    return sharedCache;
}

export class XSession {
    // Starts Xvfb on a display it picks itself, with a screen of the given size, and makes the
    // temporary folder that holds the browser's HOME, XDG folders and whatever else it writes.
    // `layout`: an X keyboard layout as setxkbmap takes it ("pt", "us:intl" with its variant
    // after a colon) instead of the server's US one. `frameBuffer`: the screen kept in a file
    // as well, Xvfb_screen0 in the session's folder, an XWD image that follows what is drawn.
    static async start({ width, height, name = 'browser', layout = null, frameBuffer = false }) {
        const root = mkdtempSync(join(process.env.TMPDIR || tmpdir(), `exemplo-${name}.`));
        const session = new XSession(root);
        try {
            await session.startServer(width, height, frameBuffer);
            if (layout) {
                const [named, variant] = layout.split(':');
                await session.run('setxkbmap', ['-layout', named, ...(variant ? ['-variant', variant] : [])]);
            }
        } catch (error) {
            await session.close();
            throw error;
        }
        return session;
    }

    constructor(root) {
        this.root = root;
        this.home = join(root, 'home');
        this.origin = { x: 0, y: 0 };
        this.heldButtons = new Set();
        this.children = new Set();
        leftOver.add(this);
        for (const folder of ['home', 'home/.config', 'home/.cache', 'home/.local/share', 'home/.local/state', 'runtime'])
            mkdirSync(join(root, folder), { recursive: true, mode: 0o700 });
    }

    // -displayfd: Xvfb picks a free display and writes its number once it accepts clients, so
    // there is neither a guessed number nor a sleep; if it dies first, the pipe closes empty.
    // -noreset: a layout loaded stays when the client that loaded it leaves.
    async startServer(width, height, frameBuffer) {
        const file = frameBuffer ? ['-fbdir', this.root] : [];
        this.xvfb = this.adopt(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp', '-noreset', ...file], {
            stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
        }));
        this.xvfbState = watchChild(this.xvfb, 'Xvfb');
        this.xvfb.once('error', () => {});
        const number = await withTimeout(new Promise((resolve, reject) => {
            let text = '';
            this.xvfb.stdio[3].on('data', (data) => {
                text += data;
                if (text.includes('\n'))
                    resolve(text.trim());
            });
            this.xvfb.stdio[3].once('end', () => reject(new Error(`Xvfb did not start. ${this.xvfbState.describe()}`)));
            this.xvfb.once('error', reject);
        }), 'Xvfb to start');
        this.display = `:${number}`;
        this.screen = { width, height };
    }

    // A process started for this browser, to be ended with it at the latest.
    adopt(child) {
        this.children.add(child);
        child.once('exit', () => this.children.delete(child));
        return child;
    }

    // At the process's exit, where nothing can be waited for.
    endNow() {
        for (const child of this.children)
            child.kill('SIGKILL');
        rmSync(this.root, { recursive: true, force: true });
    }

    // The environment for the browser and xdotool: this display, and a HOME and XDG folders of
    // its own, so that nothing is written into the user's home and no desktop session is joined.
    environment(extra = {}) {
        const environment = { ...process.env };
        for (const name of ['WAYLAND_DISPLAY', 'DBUS_SESSION_BUS_ADDRESS', 'XAUTHORITY', 'SESSION_MANAGER', 'XDG_SESSION_TYPE'])
            delete environment[name];
        return {
            ...environment,
            DISPLAY: this.display,
            HOME: this.home,
            XDG_CONFIG_HOME: join(this.home, '.config'),
            XDG_CACHE_HOME: join(this.home, '.cache'),
            XDG_DATA_HOME: join(this.home, '.local/share'),
            XDG_STATE_HOME: join(this.home, '.local/state'),
            XDG_RUNTIME_DIR: join(this.root, 'runtime'),
            TMPDIR: this.root,
            // GTK would look for the accessibility bus of a desktop session that is not there.
            NO_AT_BRIDGE: '1',
            // Nothing written that a browser's helpers could still be writing at the end.
            MESA_SHADER_CACHE_DISABLE: 'true',
            GTK_A11Y: 'none',
            GST_REGISTRY: join(sharedCacheFolder(), 'gstreamer-registry.bin'),
            ...extra,
        };
    }

    // Runs an X tool on this display (xdotool, xmodmap) and resolves with its output.
    run(tool, args) {
        return new Promise((resolve, reject) => {
            const child = spawn(tool, args, { stdio: ['ignore', 'pipe', 'pipe'], env: this.environment() });
            let output = '';
            child.stdout.on('data', (data) => { output += data; });
            child.stderr.on('data', (data) => { output += data; });
            child.once('error', reject);
            child.once('exit', (code) => (code === 0 ? resolve(output) : reject(new Error(`${tool} ${args.join(' ')}: ${output}`))));
        });
    }

    // Runs xdotool with the given commands (several may be chained in one call) through one
    // xdotool for the session, which takes them a line at a time: a process for each key cost
    // more than the key. Each line is followed by a question whose answer (a line "x:... y:...")
    // says that it is done; what xdotool says besides is what went wrong with it.
    xdotool(args) {
        const tool = this.xdotoolReader ??= this.startXdotool();
        return new Promise((resolve, reject) => {
            if (tool.child.exitCode !== null || tool.child.signalCode !== null) {
                reject(new Error(`xdotool ${args.join(' ')}: xdotool has ended. ${tool.state.describe()}`));
                return;
            }
            tool.waiting.push({ resolve, reject, what: args.join(' ') });
            tool.child.stdin.write(`${args.join(' ')}\ngetmouselocation\n`);
        });
    }

    startXdotool() {
        // Its errors in the same stream as its answers, so that each comes before the answer of
        // the line it is about.
        const child = this.adopt(spawn('sh', ['-c', 'exec xdotool - 2>&1'], { stdio: ['pipe', 'pipe', 'ignore'], env: this.environment() }));
        const tool = { child, state: watchChild(child, 'xdotool'), waiting: [], said: '' };
        child.stdin.on('error', () => {});
        let buffer = '';
        child.stdout.setEncoding('utf8');
        child.stdout.on('data', (data) => {
            buffer += data;
            for (let end; (end = buffer.indexOf('\n')) >= 0; buffer = buffer.slice(end + 1)) {
                const line = buffer.slice(0, end);
                if (!/^x:\d+ y:\d+ /.test(line)) {
                    tool.said += `${line}\n`;
                    continue;
                }
                const done = tool.waiting.shift();
                if (tool.said)
                    done?.reject(new Error(`xdotool ${done.what}: ${tool.said}`));
                else
                    done?.resolve('');
                tool.said = '';
            }
        });
        child.once('exit', () => {
            for (const done of tool.waiting.splice(0))
                done.reject(new Error(`xdotool ${done.what}: xdotool ended. ${tool.state.describe()}`));
        });
        return tool;
    }

    // The screen point of viewport point (x, y): XTest moves the pointer by whole pixels.
    screenPoint(x, y) {
        return [Math.round(this.origin.x + x), Math.round(this.origin.y + y)];
    }

    // Presses and releases the key of the loaded layout that carries `keysym` (an X keysym
    // name), the `held` keys pressed before it and released after it, and Shift, AltGr or both
    // where the symbol is on the key's second, third or fourth level, as a person types it. A
    // symbol the layout lacks is an error: no key is lent for it.
    async type(keysym, held = []) {
        const { places, altGr } = await this.keyboard();
        const place = this.placeOf(places, keysym);
        const holding = held.map((name) => this.placeOf(places, name).code);
        if (place.level === 1 || place.level === 3)
            holding.push(this.placeOf(places, 'Shift_L').code);
        if (place.level >= 2) {
            if (!altGr)
                throw new Error(`the layout has no AltGr key, which ${keysym} needs`);
            holding.push(altGr);
        }
        await this.xdotool([
            ...holding.flatMap((code) => ['keydown', code]),
            'keydown', place.code, 'keyup', place.code,
            ...[...holding].reverse().flatMap((code) => ['keyup', code]),
        ]);
    }

    // Holds a key down for a while, as a person does: the X server repeats it as it would
    // for a keyboard (a modifier, never).
    async hold(keysym, milliseconds) {
        const { places } = await this.keyboard();
        const { code } = this.placeOf(places, keysym);
        await this.xdotool(['keydown', code, 'sleep', String(milliseconds / 1000), 'keyup', code]);
    }

    // Holds a key down until `released()` has settled, as a person holds one while watching the
    // screen: on a busy machine the X server's repeats come late, so the test waits for what
    // they do rather than for a time.
    async holdUntil(keysym, released) {
        const { places } = await this.keyboard();
        const { code } = this.placeOf(places, keysym);
        await this.xdotool(['keydown', code]);
        try {
            await released();
        } finally {
            await this.xdotool(['keyup', code]);
        }
    }

    // Whether the loaded layout gives the symbol with Shift held (its second or fourth level).
    async needsShift(keysym) {
        const { level } = this.placeOf((await this.keyboard()).places, keysym);
        return level === 1 || level === 3;
    }

    placeOf(places, keysym) {
        const place = places.get(keysymAliases[keysym] || keysym);
        if (!place)
            throw new Error(`no key of the loaded layout carries ${keysym}`);
        return place;
    }

    // The loaded layout, read once with xmodmap: where each symbol is (its key code, and its
    // lowest level, on the lowest key code at that level), and the AltGr key. Key codes are
    // given to xdotool as they are: given a name, it presses the modifiers that it thinks the
    // symbol needs, so that Shift_R would come with Shift_L and Control_R with Control_L. Each
    // is written with three digits: xdotool takes a word that names a symbol for that symbol,
    // so Escape's key code, 9, would type the digit 9.
    keyboard() {
        if (!this.keys) {
            this.keys = this.run('xmodmap', ['-pke']).then((output) => {
                const found = [];
                let altGr = null;
                for (const [, code, symbols] of output.matchAll(/^keycode\s+(\d+)\s*=(.*)$/gm)) {
                    symbols.trim().split(/\s+/).forEach((symbol, column) => {
                        const level = levelOfColumn[column];
                        if (level !== undefined && level !== null && symbol && symbol !== 'NoSymbol')
                            found.push({ symbol, code: Number(code), level });
                    });
                    // The right Alt key of a PC keyboard, the last of those that shift to the
                    // third level (the first, 92, is an ISO key that PC keyboards lack).
                    if (/^\s*ISO_Level3_Shift\b/.test(symbols))
                        altGr = code.padStart(3, '0');
                }
                found.sort((a, b) => a.level - b.level || a.code - b.code);
                const places = new Map();
                for (const { symbol, code, level } of found)
                    if (!places.has(symbol))
                        places.set(symbol, { code: String(code).padStart(3, '0'), level });
                return { places, altGr };
            });
        }
        return this.keys;
    }

    // A pointer move, or a button pressed or released, at viewport point (x, y).
    async mouse(kind, x, y, button = 'left') {
        const number = buttons[button];
        if (!number)
            throw new Error(`no mouse button ${button}`);
        const move = ['mousemove', ...this.screenPoint(x, y).map(String)];
        if (kind === 'move')
            await this.xdotool(move);
        else if (kind === 'press') {
            await this.xdotool([...move, 'mousedown', String(number)]);
            this.heldButtons.add(number);
        } else if (kind === 'release') {
            await this.xdotool([...move, 'mouseup', String(number)]);
            this.heldButtons.delete(number);
        } else
            throw new Error(`no mouse action ${kind}`);
    }

    // One notch of the wheel at (x, y): X's buttons 4 and 5 up and down, 6 and 7 left and right.
    async wheel(x, y, deltaX, deltaY) {
        const move = ['mousemove', ...this.screenPoint(x, y).map(String)];
        const notches = [];
        if (deltaY)
            notches.push('click', deltaY > 0 ? '5' : '4');
        if (deltaX)
            notches.push('click', deltaX > 0 ? '7' : '6');
        await this.xdotool([...move, ...notches]);
    }

    // Where the viewport's corner is on the screen, learnt from the page itself: the pointer is
    // put on two screen points over the window and an injected listener reports where in the
    // viewport the page saw it. This asks nothing of a window manager (there is none) nor of
    // the browser's own idea of its window's place, which WebKitGTK does not give without one.
    // `evaluate` runs an expression in the page; `screen` is a point of the screen well inside
    // the viewport. The pointer is left there.
    async calibrate(evaluate, screen) {
        await evaluate(`(() => {
            window.__exemploPointer = { seen: null, listener(event) {
                window.__exemploPointer.seen = { x: event.clientX, y: event.clientY };
            } };
            window.addEventListener('mousemove', window.__exemploPointer.listener, { capture: true, passive: true });
            return true;
        })()`);
        // Two points: a move to where the pointer already is would make no event.
        let seen = null;
        for (const [dx, dy] of [[-7, -5], [0, 0]]) {
            const point = [screen.x + dx, screen.y + dy];
            await this.xdotool(['mousemove', ...point.map(String)]);
            seen = await poll(async () => {
                const at = await evaluate('window.__exemploPointer.seen');
                return at && (!seen || at.x !== seen.x || at.y !== seen.y) ? { ...at, point } : null;
            }, 'the page to see the pointer', 10000).catch(() => null);
        }
        await evaluate(`(() => {
            window.removeEventListener('mousemove', window.__exemploPointer.listener, { capture: true });
            delete window.__exemploPointer;
            return true;
        })()`);
        if (!seen)
            throw new Error('the page never saw the pointer move: is its window on the screen?');
        this.origin = { x: seen.point[0] - seen.x, y: seen.point[1] - seen.y };
        return this.origin;
    }

    // Ends the X server last, and whatever else was adopted and is still running before it.
    async close() {
        for (const child of [...this.children].filter((c) => c !== this.xvfb))
            await endChild(child, new Promise((resolve) => child.once('exit', resolve)));
        if (this.xvfb)
            await endChild(this.xvfb, this.xvfbState.exited);
        // The browser's own helpers (WebKit's web process, say) may still be finishing a
        // write after the processes started here have gone: the removal tries again.
        rmSync(this.root, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
        leftOver.delete(this);
    }
}
