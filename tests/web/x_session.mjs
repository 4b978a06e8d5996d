// A private X server for a browser with a window (Firefox, WebKitGTK), its own temporary HOME,
// and a person's keys, buttons and wheel sent to it through XTest, as the desktop suite does.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const eventTimeout = 30000;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for a promise, failing with `what` if it takes longer than the time-out.
export function withTimeout(promise, what, timeout = eventTimeout) {
    let timer;
    return Promise.race([
        promise,
        new Promise((resolve, reject) => {
            timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), timeout);
        }),
    ]).finally(() => clearTimeout(timer));
}

// Asks until `condition` gives something truthy, for a browser that sends no event for it.
export async function poll(condition, what, timeout = eventTimeout) {
    const end = Date.now() + timeout;
    for (;;) {
        let result, problem;
        try {
            result = await condition();
        } catch (error) {
            problem = error;
        }
        if (result)
            return result;
        if (Date.now() >= end)
            throw new Error(`timed out waiting for ${what}${problem ? `: ${problem.message}` : ''}`);
        await sleep(50);
    }
}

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
    state.exited = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal })));
    state.describe = () => `${name}'s last output:\n${state.output.slice(-3000)}`;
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

// X keysyms that a US keyboard types with Shift, and the key that types them: the browser then
// sees the same Shift press and key code as when a person types them. Capitals are added below.
const shifted = {
    plus: 'equal', asterisk: '8', exclam: '1', at: '2', numbersign: '3', dollar: '4', percent: '5',
    asciicircum: '6', ampersand: '7', parenleft: '9', parenright: '0', underscore: 'minus',
    braceleft: 'bracketleft', braceright: 'bracketright', colon: 'semicolon', quotedbl: 'apostrophe',
    less: 'comma', greater: 'period', question: 'slash', asciitilde: 'grave', bar: 'backslash',
};
for (const letter of 'abcdefghijklmnopqrstuvwxyz')
    shifted[letter.toUpperCase()] = letter;

const buttons = { left: 1, middle: 2, right: 3 };

// What is still running or lying about when the test's process ends without closing its
// browser (an uncaught error, say): an X server, a browser and its driver do not end with it.
const leftOver = new Set();
process.once('exit', () => {
    for (const session of leftOver)
        session.endNow();
});

export class XSession {
    // Starts Xvfb on a display it picks itself, with a screen of the given size, and makes the
    // temporary folder that holds the browser's HOME, XDG folders and whatever else it writes.
    static async start({ width, height, name = 'browser' }) {
        const root = mkdtempSync(join(process.env.TMPDIR || tmpdir(), `exemplo-${name}.`));
        const session = new XSession(root);
        try {
            await session.startServer(width, height);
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
    async startServer(width, height) {
        this.xvfb = this.adopt(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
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

    // Runs xdotool with the given commands (several may be chained in one call).
    xdotool(args) {
        return this.run('xdotool', args);
    }

    // The screen point of viewport point (x, y): XTest moves the pointer by whole pixels.
    screenPoint(x, y) {
        return [Math.round(this.origin.x + x), Math.round(this.origin.y + y)];
    }

    // Presses and releases a key named by its X keysym, the `held` keys pressed before it and
    // released after it (and Shift as well where a US keyboard needs it for that keysym).
    async type(keysym, held = []) {
        const base = shifted[keysym];
        const holding = await Promise.all((base ? [...held, 'Shift_L'] : held).map((name) => this.keyOf(name)));
        const key = await this.keyOf(base || keysym);
        await this.xdotool([
            ...holding.flatMap((code) => ['keydown', code]),
            'keydown', key, 'keyup', key,
            ...[...holding].reverse().flatMap((code) => ['keyup', code]),
        ]);
    }

    // Holds a key down for a while, as a person does: the X server repeats it as it would
    // for a keyboard (a modifier, never).
    async hold(keysym, milliseconds) {
        const key = await this.keyOf(keysym);
        await this.xdotool(['keydown', key, 'sleep', String(milliseconds / 1000), 'keyup', key]);
    }

    // The keycode that gives a keysym unshifted, as the desktop suite's XTest finds it
    // (XKeysymToKeycode): xdotool, given the name, also presses the modifiers that it thinks the
    // keysym needs, so that Shift_R would come with Shift_L and Control_R with Control_L.
    // A keysym that the keyboard lacks (ç on a US keyboard) is given a free key code for the
    // rest of the session, as a Portuguese keyboard has it: xdotool's own way, a key code lent
    // for one press and taken back at once, races the browser, which may read the key after
    // the code is gone.
    async keyOf(keysym) {
        if (!this.keycodes) {
            this.keycodes = this.run('xmodmap', ['-pke']).then((output) => {
                const codes = new Map();
                for (const [, code, first] of output.matchAll(/^keycode\s+(\d+)\s*=\s*(\S+)/gm))
                    if (!codes.has(first))
                        codes.set(first, code);
                // The lowest first, past the first of all, which some clients never read.
                const free = [...output.matchAll(/^keycode\s+(\d+)\s*=\s*$/gm)].map(([, code]) => code).slice(1);
                return { codes, free };
            });
        }
        const { codes, free } = await this.keycodes;
        if (!codes.has(keysym) && free.length > 0) {
            const code = free.shift();
            codes.set(keysym, this.run('xmodmap', ['-e', `keycode ${code} = ${keysym}`]).then(() => code));
        }
        return (await codes.get(keysym)) || keysym;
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
