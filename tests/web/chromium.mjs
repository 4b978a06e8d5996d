// Debian's Chromium, headless, driven over the DevTools protocol through a pipe: no port
// is opened and nothing is fetched but the page. Also reads PNG screenshots into pixels.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';

export const eventTimeout = 30000;

function chromiumPath() {
    return process.env.EXEMPLO_CHROMIUM || '/usr/bin/chromium';
}

export class Browser {
    static async launch(extraArguments = []) {
        const profile = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'exemplo-chromium.'));
        // Headless, it needs no display; given one, ANGLE's SwiftShader tries to reach it and,
        // failing (a private X server already gone, say), leaves the page without WebGL.
        const environment = { ...process.env };
        delete environment.DISPLAY;
        delete environment.WAYLAND_DISPLAY;
        // Its crash reporter keeps its folder under the configuration home, not the profile:
        // that too goes into the profile, so that nothing is written into the user's home.
        environment.XDG_CONFIG_HOME = profile;
        const child = spawn(chromiumPath(), [
            '--headless=new',
            // WebGL from the CPU: SwiftShader through ANGLE, on a machine with no GPU.
            '--use-angle=swiftshader',
            '--enable-unsafe-swiftshader',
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
        const browser = new Browser(child, profile);
        await browser.attach();
        return browser;
    }

    constructor(child, profile) {
        this.child = child;
        this.profile = profile;
        this.nextId = 1;
        this.pending = new Map();
        this.listeners = [];
        this.stderr = '';
        child.stderr.on('data', (data) => { this.stderr += data; });
        let buffer = Buffer.alloc(0);
        child.stdio[4].on('data', (data) => {
            buffer = Buffer.concat([buffer, data]);
            for (let end; (end = buffer.indexOf(0)) >= 0; buffer = buffer.subarray(end + 1))
                this.receive(JSON.parse(buffer.subarray(0, end).toString('utf8')));
        });
        this.exited = new Promise((resolve) => child.once('exit', resolve));
        this.exited.then(() => {
            for (const { reject } of this.pending.values())
                reject(new Error('Chromium ended: ' + this.stderr.slice(-2000)));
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
        const id = this.nextId++;
        const message = { id, method, params };
        if (sessionId)
            message.sessionId = sessionId;
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject, method });
            this.child.stdio[3].write(JSON.stringify(message) + '\0');
        });
    }

    on(method, handler) {
        this.listeners.push((message) => {
            if (message.method === method && message.sessionId === this.sessionId)
                handler(message.params);
        });
    }

    async attach() {
        const { targetInfos } = await this.send('Target.getTargets', {}, null);
        const page = targetInfos.find((target) => target.type === 'page');
        const { sessionId } = await this.send('Target.attachToTarget', { targetId: page.targetId, flatten: true }, null);
        this.sessionId = sessionId;
        await this.send('Page.enable');
        await this.send('Runtime.enable');
        // One CSS pixel, one device pixel: the canvas's pixels are the screenshot's.
        await this.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 900, deviceScaleFactor: 1, mobile: false });
    }

    async evaluate(expression) {
        const { result, exceptionDetails } = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
        if (exceptionDetails)
            throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
        return result.value;
    }

    async screenshot(clip) {
        const { data } = await this.send('Page.captureScreenshot', { format: 'png', clip: { ...clip, scale: 1 }, fromSurface: true });
        return Buffer.from(data, 'base64');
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
        rmSync(this.profile, { recursive: true, force: true });
    }
}

// A PNG as Chromium writes it (8 bits a channel, RGB or RGBA, not interlaced) into rows of
// [r, g, b] from 0 to 1.
export function decodePng(png) {
    let offset = 8;
    let width = 0, height = 0, channels = 0;
    const data = [];
    while (offset < png.length) {
        const length = png.readUInt32BE(offset);
        const type = png.toString('latin1', offset + 4, offset + 8);
        const body = png.subarray(offset + 8, offset + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6))
                throw new Error('a PNG of a kind not read here');
            channels = body[9] === 6 ? 4 : 3;
        } else if (type === 'IDAT') {
            data.push(body);
        }
        offset += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(height * stride);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const left = x >= channels ? pixels[y * stride + x - channels] : 0;
            const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
            let value = line[x];
            if (filter === 1) value += left;
            else if (filter === 2) value += up;
            else if (filter === 3) value += (left + up) >> 1;
            else if (filter === 4) {
                const p = left + up - upLeft;
                const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
                value += pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
            }
            pixels[y * stride + x] = value & 255;
        }
    }
    return {
        width,
        height,
        at(x, y) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return null;
            const i = y * stride + x * channels;
            return [pixels[i] / 255, pixels[i + 1] / 255, pixels[i + 2] / 255];
        },
    };
}
