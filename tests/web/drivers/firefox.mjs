// Debian's Firefox ESR in a private X server, driven over WebDriver BiDi (its remote-debugging
// port, on 127.0.0.1 only) and typed at and clicked through XTest as a person would.
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { withTimeout } from '../core.mjs';
import { XBrowser } from './x_browser.mjs';
import { endChild, watchChild } from './x_session.mjs';

function firefoxPath() {
    return process.env.EXEMPLO_FIREFOX || '/usr/bin/firefox-esr';
}

// Debian's WebSocket client; an ES module does not look in NODE_PATH, so its place is named.
async function webSocketClass() {
    const places = [process.env.EXEMPLO_NODE_WS, 'ws', '/usr/share/nodejs/ws/index.js', '/usr/lib/nodejs/ws/index.js'];
    for (const place of places.filter(Boolean)) {
        try {
            const module = await import(place);
            return module.default?.WebSocket || module.default || module.WebSocket;
        } catch {
            // Not there; the next place.
        }
    }
    throw new Error('no WebSocket client for Node: install Debian\'s node-ws');
}

const preferences = {
    // Nothing at start but the page asked for: no first-run, welcome or what's-new page.
    'browser.shell.checkDefaultBrowser': false,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.startup.page': 0,
    'browser.startup.homepage': 'about:blank',
    'startup.homepage_welcome_url': '',
    'startup.homepage_welcome_url.additional': '',
    'browser.aboutwelcome.enabled': false,
    'browser.newtabpage.enabled': false,
    'trailhead.firstrun.didSeeAboutWelcome': true,
    'datareporting.policy.dataSubmissionPolicyBypassNotification': true,
    'browser.tabs.warnOnClose': false,
    'browser.sessionstore.resume_from_crash': false,
    'browser.translations.automaticallyPopup': false,
    // No updates, reports or telemetry, and nothing fetched in the background.
    'app.update.enabled': false,
    'app.update.auto': false,
    'app.update.checkInstallTime': false,
    'extensions.update.enabled': false,
    'extensions.getAddons.cache.enabled': false,
    'datareporting.policy.dataSubmissionEnabled': false,
    'datareporting.healthreport.uploadEnabled': false,
    'toolkit.telemetry.enabled': false,
    'toolkit.telemetry.unified': false,
    'toolkit.telemetry.archive.enabled': false,
    'toolkit.telemetry.server': '',
    'browser.crashReports.unsubmittedCheck.autoSubmit2': false,
    'app.normandy.enabled': false,
    'app.shield.optoutstudies.enabled': false,
    'messaging-system.rsexperimentloader.enabled': false,
    'services.settings.server': 'http://127.0.0.1:9/',
    'browser.safebrowsing.malware.enabled': false,
    'browser.safebrowsing.phishing.enabled': false,
    'browser.safebrowsing.downloads.enabled': false,
    'browser.safebrowsing.blockedURIs.enabled': false,
    'browser.safebrowsing.provider.mozilla.updateURL': '',
    'network.captive-portal-service.enabled': false,
    'network.connectivity-service.enabled': false,
    'network.dns.disablePrefetch': true,
    'network.prefetch-next': false,
    'network.http.speculative-parallel-limit': 0,
    'browser.search.update': false,
    'browser.urlbar.suggest.searches': false,
    'media.gmp-manager.url': '',
    'media.gmp-gmpopenh264.enabled': false,
    // Whatever slips through goes to a proxy that is not there: only 127.0.0.1, which Firefox
    // never sends to a proxy, is reached.
    'network.proxy.type': 1,
    'network.proxy.http': '127.0.0.1',
    'network.proxy.http_port': 9,
    'network.proxy.ssl': '127.0.0.1',
    'network.proxy.ssl_port': 9,
    'network.proxy.socks': '127.0.0.1',
    'network.proxy.socks_port': 9,
    'network.proxy.no_proxies_on': '127.0.0.1',
    'network.proxy.allow_hijacking_localhost': false,
    // One CSS pixel, one device pixel, whatever the X server's resolution says.
    'layout.css.devPixelsPerPx': '1.0',
};

// A page of its own to start on rather than about:blank, where Firefox puts the keyboard in
// its address bar: a page opened later through the protocol leaves it there, and the page
// could not have the keys even after focusing its own element. A person who types the
// address, or follows a link, leaves the keyboard with the page; so does a page started on.
const startPage = 'data:text/html;charset=utf-8,<!DOCTYPE html><title>start</title>';

function userJs(more) {
    return Object.entries({ ...preferences, ...more }).map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});\n`).join('');
}

export class Browser extends XBrowser {
    static engine = 'firefox';

    constructor(x) {
        super(x);
        this.consoleErrors = [];
        this.preloadScripts = [];
        this.nextId = 1;
        this.pending = new Map();
    }

    // Beyond the shared options: `preferences` more of Firefox's own preferences, or other
    // values for those above.
    async start({ width, height, webgl, languages, preferences: more = {} }) {
        const profile = join(this.x.root, 'profile');
        mkdirSync(profile);
        writeFileSync(join(profile, 'user.js'), userJs({
            'intl.accept_languages': languages.join(', '),
            ...(webgl ? {} : { 'webgl.disabled': true }),
            ...more,
        }));
        const WebSocket = await webSocketClass();
        this.child = this.x.adopt(spawn(firefoxPath(), [
            '--profile', profile,
            '--no-remote',
            '--new-instance',
            // Port 0: Firefox picks a free one and says which on its standard error. It listens
            // on 127.0.0.1 and takes only connections that name it so.
            '--remote-debugging-port', '0',
            // The protocol may then reach the browser's own window, whose scripts change its
            // preferences as its settings page does: the next case's languages and WebGL
            // come without a new browser.
            '--remote-allow-system-access',
            '--width', String(this.x.screen.width),
            '--height', String(this.x.screen.height),
            startPage,
        ], {
            stdio: ['ignore', 'pipe', 'pipe'],
            env: this.x.environment({
                MOZ_CRASHREPORTER_DISABLE: '1',
                // Its DBus remote service would look for another Firefox of the same profile name.
                MOZ_DBUS_REMOTE: '0',
                MOZ_ENABLE_WAYLAND: '0',
            }),
        }));
        this.state = watchChild(this.child, 'Firefox');
        this.child.once('error', () => {});
        const address = await withTimeout(new Promise((resolve, reject) => {
            let text = '';
            const look = (data) => {
                text += data;
                const match = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(text);
                if (match)
                    resolve(match[1]);
            };
            this.child.stderr.on('data', look);
            this.child.stdout.on('data', look);
            this.state.exited.then(() => reject(new Error(this.state.ended('Firefox ended at start'))));
        }), 'Firefox\'s remote-debugging port');

        this.socket = new WebSocket(`${address}/session`, { perMessageDeflate: false });
        const opened = new Promise((resolve, reject) => {
            this.socket.once('open', resolve);
            this.socket.on('error', reject);
        });
        await withTimeout(opened, 'the WebDriver BiDi connection');
        this.socket.on('message', (data) => this.receive(JSON.parse(data.toString('utf8'))));
        this.socket.on('close', () => this.failPending(new Error(`Firefox's connection closed. ${this.state.describe()}`)));
        this.state.exited.then(() => this.failPending(new Error(this.state.ended('Firefox ended'))));

        await this.send('session.new', { capabilities: {} });
        const { contexts } = await this.send('browsingContext.getTree', { maxDepth: 0 });
        this.context = contexts[0].context;
        const windows = await this.send('browsingContext.getTree', { maxDepth: 0, 'moz:scope': 'chrome' });
        this.chromeContext = windows.contexts[0].context;
        await this.send('session.subscribe', { events: ['log.entryAdded'] });
        await this.setViewport(width, height);
    }

    failPending(error) {
        for (const { reject } of this.pending.values())
            reject(error);
        this.pending.clear();
    }

    receive(message) {
        if (message.type === 'event') {
            const p = message.params;
            if (message.method !== 'log.entryAdded' || (p.source?.context && p.source.context !== this.context))
                return;
            if (p.type === 'javascript')
                this.errors.push(p.text);
            if (p.level === 'error')
                this.consoleErrors.push(p.text);
            return;
        }
        const call = this.pending.get(message.id);
        if (!call)
            return;
        this.pending.delete(message.id);
        if (message.type === 'error')
            call.reject(new Error(`${call.method}: ${message.error}: ${message.message}`));
        else
            call.resolve(message.result);
    }

    send(method, params = {}) {
        // Asked of a browser that has gone, it fails at once, rather than when its time is up.
        if (this.socket.readyState !== 1)
            return Promise.reject(new Error(`${method}: Firefox's connection is closed. ${this.state.describe()}`));
        const id = this.nextId++;
        return withTimeout(new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject, method });
            this.socket.send(JSON.stringify({ id, method, params }));
        }), `Firefox's answer to ${method}`);
    }

    // A script run in every document before the page's own.
    async addInitScript(source) {
        const { script } = await this.send('script.addPreloadScript', { functionDeclaration: `() => { ${source} }` });
        this.preloadScripts.push(script);
    }

    // Whether the browser can take another case: it is still running and still connected.
    alive() {
        return this.child.exitCode === null && this.child.signalCode === null && this.socket.readyState === 1;
    }

    // The window as it was at start for the next case: the start page again (which leaves the
    // keyboard with the page, as at start), no script of the last case's, the viewport asked
    // for, and the visitor's languages and WebGL, where given, set as a person sets them in the
    // browser's settings. Each case's site has an address of its own, so no storage is shared.
    async nextCase({ width = 800, height = 900, languages = null, webgl = true } = {}) {
        for (const script of this.preloadScripts.splice(0))
            await this.send('script.removePreloadScript', { script });
        if (languages)
            await this.setPreferences({ 'intl.accept_languages': languages.join(', '), 'webgl.disabled': !webgl });
        // Through a blank page: Firefox refuses a data: address after a page opened from disk.
        await this.send('browsingContext.navigate', { context: this.context, url: 'about:blank', wait: 'complete' });
        await this.send('browsingContext.navigate', { context: this.context, url: startPage, wait: 'complete' });
        this.errors.length = 0;
        this.consoleErrors.length = 0;
        await this.setViewport(width, height);
    }

    // Once the new document is parsed (this Firefox has no wait for the commit alone): its
    // inline scripts have run, those it adds later not necessarily.
    async navigate(url) {
        await this.send('browsingContext.navigate', { context: this.context, url, wait: 'interactive' });
        await this.placeViewport();
    }

    // The viewport's corner on the screen, for XTest's pointer; Firefox knows it exactly. It
    // is asked again before each use of the pointer: early on, Firefox may not have laid out
    // its bars yet, and a new viewport size moves the page within the window.
    async placeViewport() {
        try {
            const [x, y] = await this.evaluate('[window.mozInnerScreenX, window.mozInnerScreenY]');
            this.x.origin = { x, y };
        } catch {
            // Between two documents: the last place is as good as any.
        }
    }

    // Preferences of the whole browser, changed as its settings page changes them: pages
    // loaded afterwards see them.
    async setPreferences(values) {
        const setters = Object.entries(values).map(([name, value]) => (typeof value === 'boolean'
            ? `Services.prefs.setBoolPref(${JSON.stringify(name)}, ${value});`
            : `Services.prefs.setStringPref(${JSON.stringify(name)}, ${JSON.stringify(value)});`));
        const answer = await this.send('script.evaluate', {
            expression: setters.join('\n'), target: { context: this.chromeContext }, awaitPromise: false, resultOwnership: 'none',
        });
        if (answer.type === 'exception')
            throw new Error(`Firefox's preferences: ${answer.exceptionDetails.text}`);
    }

    async evaluate(expression) {
        // Given back as JSON text, so that the value is what JSON makes of it, as elsewhere.
        const wrapped = `(async () => { const value = await (0, eval)(${JSON.stringify(expression)});
            return value === undefined ? undefined : JSON.stringify(value); })()`;
        const answer = await this.send('script.evaluate', {
            expression: wrapped, target: { context: this.context }, awaitPromise: true, resultOwnership: 'none',
        });
        if (answer.type === 'exception')
            throw new Error(`${expression}: ${answer.exceptionDetails.text}`);
        return answer.result.type === 'string' ? JSON.parse(answer.result.value) : undefined;
    }

    async screenshot({ x, y, width, height }) {
        const { data } = await this.send('browsingContext.captureScreenshot', {
            context: this.context, origin: 'viewport', format: { type: 'image/png' },
            clip: { type: 'box', x, y, width, height },
        });
        return Buffer.from(data, 'base64');
    }

    // The page's viewport, within a window left as large as it was made at start.
    async setViewport(width, height) {
        await this.send('browsingContext.setViewport', { context: this.context, viewport: { width, height }, devicePixelRatio: 1 });
        await this.placeViewport();
    }

    async stop() {
        if (this.child) {
            if (this.socket?.readyState === 1)
                await this.send('browser.close').catch(() => {});
            await withTimeout(this.state.exited, 'Firefox to end', 10000).catch(() => {});
            await endChild(this.child, this.state.exited);
        }
        this.socket?.terminate();
    }
}
