// What the two browsers with a window (Firefox, WebKitGTK) share: the launch in a private X
// server, and a person's keys, buttons and wheel through XTest. Each engine's module adds its
// own protocol: start, navigate, evaluate, screenshot, setViewport and stop.
import { XSession } from './x_session.mjs';

// Room on the screen for the browser's own bars above the page, and more: the window is made
// larger than the page needs and the page's viewport is then set exactly.
export const chromeRoom = { width: 100, height: 200 };

export class XBrowser {
    // The shared launch options (see chromium.mjs), with each engine's own beyond them.
    static async launch(options = {}) {
        const settings = { width: 800, height: 900, webgl: true, languages: ['en-US', 'en'], ...options };
        const started = Date.now();
        const x = await XSession.start({
            width: settings.width + chromeRoom.width, height: settings.height + chromeRoom.height, name: this.engine,
            layout: settings.layout,
        });
        const browser = new this(x);
        try {
            await browser.start(settings);
        } catch (error) {
            await browser.close();
            throw error;
        }
        browser.startupMs = Date.now() - started;
        return browser;
    }

    constructor(x) {
        this.engine = this.constructor.engine;
        // On X these browsers take touch only from a touch screen through XInput 2; XTest has none.
        this.touch = false;
        this.x = x;
        this.errors = [];
    }

    // Where the viewport is on the screen, asked again before the pointer is used where the
    // page can move within the window; by default it stays where it was found.
    async placeViewport() {}

    type(keysym, held = []) { return this.x.type(keysym, held); }
    // XTest types whatever key the X server's keyboard has.
    knowsKey() { return true; }
    hold(keysym, milliseconds) { return this.x.hold(keysym, milliseconds); }
    holdUntil(keysym, released) { return this.x.holdUntil(keysym, released); }

    async mouse(kind, x, y, button = 'left') {
        await this.placeViewport();
        await this.x.mouse(kind, x, y, button);
    }

    async wheel(x, y, deltaX, deltaY) {
        await this.placeViewport();
        await this.x.wheel(x, y, deltaX, deltaY);
    }

    // At once, for a browser that does not answer: it, its driver and its X server.
    kill() {
        this.x.endNow();
    }

    // The browser first, then the X server and the folder of everything it wrote.
    async close() {
        await this.stop();
        await this.x.close();
    }
}
