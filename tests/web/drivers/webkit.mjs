// WebKitGTK's MiniBrowser in a private X server, driven by WebKitWebDriver (W3C WebDriver
// over HTTP on 127.0.0.1) and typed at and clicked through XTest as a person would.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';

import { eventTimeout, poll, withTimeout } from '../core.mjs';
import { cropPng, decodePng } from '../png.mjs';
import { XBrowser, chromeRoom } from './x_browser.mjs';
import { endChild, freePort, watchChild } from './x_session.mjs';

function driverPath() {
    return process.env.EXEMPLO_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
}

// Debian ships MiniBrowser with the library itself, under the library's own folder.
function miniBrowserPath() {
    if (process.env.EXEMPLO_MINIBROWSER)
        return process.env.EXEMPLO_MINIBROWSER;
    const places = ['webkit2gtk-4.1', 'webkitgtk-6.0', 'webkit2gtk-4.0'].flatMap((version) =>
        ['x86_64-linux-gnu', 'aarch64-linux-gnu', 'i386-linux-gnu', 'arm-linux-gnueabihf'].map((triplet) => `/usr/lib/${triplet}/${version}/MiniBrowser`));
    const found = places.find((place) => existsSync(place));
    if (!found)
        throw new Error('no WebKitGTK MiniBrowser: install Debian\'s webkit2gtk-driver');
    return found;
}

// WebDriver over HTTP reports no page exceptions as they happen, nor console messages: its
// errors stay empty, and it has no consoleErrors.
export class Browser extends XBrowser {
    static engine = 'webkit';

    // The visitor's languages are not given: WebKitGTK takes them from the process's locale,
    // and a machine with no locale but C's (as here) gives none.
    async start({ width, height, webgl }) {
        const port = await freePort();
        this.base = `http://127.0.0.1:${port}`;
        this.driver = this.x.adopt(spawn(driverPath(), [`--port=${port}`, '--host=local'], {
            stdio: ['ignore', 'pipe', 'pipe'],
            env: this.x.environment({
                // One CSS pixel, one device pixel.
                GDK_SCALE: '1',
                GDK_DPI_SCALE: '1',
                GDK_BACKEND: 'x11',
                // With no GPU, sharing the web process's frames with the window through DMA
                // buffers falls back to copies in memory: an animating page took 0.84 of a
                // processor so, 0.38 with the frames passed as WebKit did before.
                WEBKIT_DISABLE_DMABUF_RENDERER: '1',
            }),
        }));
        this.driverState = watchChild(this.driver, 'WebKitWebDriver');
        this.driver.once('error', () => {});
        await poll(async () => {
            if (this.driver.exitCode !== null)
                throw new Error(this.driverState.ended('WebKitWebDriver ended at start'));
            const response = await fetch(`${this.base}/status`);
            return response.ok && (await response.json()).value?.ready;
        }, 'WebKitWebDriver to listen');

        const { sessionId } = await this.request('POST', '/session', {
            capabilities: {
                alwaysMatch: {
                    // A page's load in full: with 'eager', the first script run after the page is
                    // parsed often waits for ever (till the script time-out) while it loads.
                    pageLoadStrategy: 'normal',
                    timeouts: { script: eventTimeout, pageLoad: eventTimeout, implicit: 0 },
                    'webkitgtk:browserOptions': {
                        binary: miniBrowserPath(),
                        args: [
                            '--automation',
                            `--enable-webgl=${webgl}`,
                            '--enable-developer-extras=false',
                            '--enable-write-console-messages-to-stdout=true',
                            '--enable-smooth-scrolling=false',
                        ],
                    },
                },
            },
        });
        this.session = `/session/${sessionId}`;
        await this.setViewport(width, height);
        // Where the viewport is on the screen, measured once on a blank page of our own: the
        // window stays at the screen's corner and its bar keeps its height, so it holds after.
        await this.navigate('about:blank');
        await this.x.calibrate((expression) => this.evaluate(expression), {
            x: Math.round(width / 2), y: Math.round(chromeRoom.height / 2 + height / 2),
        });
    }

    // One call to the driver; its errors become exceptions with its message.
    async request(method, path, body) {
        const response = await withTimeout(fetch(`${this.base}${path}`, {
            method,
            headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
            body: body === undefined ? undefined : JSON.stringify(body),
        }).then(async (answer) => ({ ok: answer.ok, status: answer.status, json: await answer.json() })),
        `WebKitWebDriver's answer to ${method} ${path}`, eventTimeout + 5000);
        const value = response.json.value;
        if (!response.ok || (value && value.error))
            throw new Error(`${method} ${path}: ${value?.error || response.status}: ${value?.message || ''}`);
        return value;
    }

    // Whether the browser can take another case: its driver is still running.
    alive() {
        return Boolean(this.session) && this.driver.exitCode === null && this.driver.signalCode === null;
    }

    // The window as it was at start for the next case: a blank page, the viewport asked for.
    // Each case's site has an address of its own, so no storage is shared.
    async nextCase({ width = 800, height = 900 } = {}) {
        await this.navigate('about:blank');
        this.errors.length = 0;
        await this.setViewport(width, height);
    }

    async navigate(url) {
        await this.request('POST', `${this.session}/url`, { url });
    }

    async evaluate(expression) {
        // The page's policy refuses eval, which WebDriver's own script is spared: the expression
        // becomes that script's code. An expression gives its value; statements give none.
        let code = `return await (${expression}\n);`;
        try {
            new Function(`return async () => (${expression}\n);`);
        } catch {
            code = `${expression}\n;`;
        }
        // Given back as JSON text, so that the value is what JSON makes of it, as elsewhere;
        // a thrown value is caught here so that its own message reaches the caller.
        const answer = await this.request('POST', `${this.session}/execute/sync`, {
            script: `return (async () => {
                try {
                    const value = await (async () => { ${code} })();
                    return { json: value === undefined ? undefined : JSON.stringify(value) };
                } catch (error) {
                    return { thrown: String(error && error.stack ? error + '\\n' + error.stack : error) };
                }
            })();`,
            args: [],
        });
        if (answer.thrown !== undefined)
            throw new Error(`${expression}: ${answer.thrown}`);
        return answer.json === undefined || answer.json === null ? undefined : JSON.parse(answer.json);
    }

    // The whole viewport, cut here: the driver's element screenshot comes back black.
    async screenshot(clip) {
        return cropPng(await this.viewportPng(), clip);
    }

    // The frame of a box of the viewport, read from the screenshot without making a PNG of it.
    async frame(box) {
        return decodePng(await this.viewportPng(), box);
    }

    async viewportPng() {
        return Buffer.from(await this.request('GET', `${this.session}/screenshot`), 'base64');
    }

    // The window is sized for the viewport asked for, its bar's height learnt from the first
    // try; it stays at the screen's corner, so the viewport's corner does not move.
    async setViewport(width, height) {
        let rect = { x: 0, y: 0, width, height };
        for (let attempt = 0; attempt < 4; ++attempt) {
            await this.request('POST', `${this.session}/window/rect`, rect);
            const [innerWidth, innerHeight] = await this.settledViewport();
            if (innerWidth === width && innerHeight === height) {
                // With no window manager the keyboard follows the pointer, which a smaller
                // window may have left outside: it goes back in, over the page's corner.
                await this.x.mouse('move', 1, 1);
                return;
            }
            rect = { x: 0, y: 0, width: rect.width + width - innerWidth, height: rect.height + height - innerHeight };
        }
        throw new Error(`the viewport could not be made ${width}x${height}`);
    }

    // The page learns of its window's new size a moment after the window has it: the size is
    // taken once it reads the same twice over a few frames.
    async settledViewport() {
        let last = null;
        return poll(async () => {
            const now = await this.evaluate(`new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(
                () => resolve([window.innerWidth, window.innerHeight]))))`);
            const same = last && now[0] === last[0] && now[1] === last[1];
            last = now;
            return same ? now : null;
        }, 'the window to take its size');
    }

    async stop() {
        if (this.session)
            await this.request('DELETE', this.session).catch(() => {});
        if (this.driver)
            await endChild(this.driver, this.driverState.exited);
    }
}
