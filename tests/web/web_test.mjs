// The browser's end-to-end tests: Exemplo's site served on 127.0.0.1 and opened in each of
// three engines (Chromium, Firefox ESR, WebKitGTK), typed at and clicked, its console read
// from the page and its canvas read back pixel by pixel. The same checks as tests/e2e, from
// the same case tables where there are tables; each case is written once for every engine,
// and says so where an engine really differs.
//   node web_test.mjs --list ENGINE   the cases that ENGINE runs, one a line
//   node web_test.mjs ENGINE CASE     runs one (EXEMPLO_WEB_SITE: the site's folder);
//                                     exit status 0 passed, 1 failed, 77 skipped
import { spawnSync } from 'node:child_process';
import { copyFileSync, cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { runByService, serveCases, startCaseService, stopCaseService } from './case_service.mjs';
import { DesktopProgram } from './desktop_program.mjs';
import {
    BrowserKeeper, ExemploPage, ViewMap, buttonText, check, checkEqual, engines, expectedHelpLines, failedProbes, isNear, colours,
    keyEchoLine, mouseEchoLine, outputLines, probeTable, readCaseTable, sleep, specialEchoLine, tableButtons, Failure,
} from './exemplo_page.mjs';
import { writePng } from './png.mjs';
import { withTimeout } from './x_session.mjs';
import { serveSite } from '../../scripts/serve-site.mjs';

const cases = new Map();
const skipped = [];
// A line of the running case's own, beside its result.
let note = (line) => console.log(line);

// A case; `screen`, the browser it needs if not the usual one (see Browser.launch); `only`,
// the engines that can run it, where not all can.
function test(name, body, screen = {}, only = engines) {
    cases.set(name, { body, screen, only });
}

// ---- the page itself ----

test('Page.StartsWithTheHelpAndTheDefaultFrameInAFixedCanvas', async (page) => {
    await page.started();
    const box = await page.canvasBox();
    checkEqual({ width: 400, height: 400 }, { width: box.width, height: box.height }, 'the canvas on the page');
    checkEqual([400, 400], await page.evaluate(`(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; })()`), 'the canvas\'s own pixels');
    // Many lines later the canvas is where it was, and the newest line is in view.
    for (let i = 0; i < 3; ++i) {
        await page.type('h');
        await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help again');
    }
    checkEqual(box, await page.canvasBox(), 'the canvas after the help three times more');
    check(await page.evaluate(`(() => { const c = document.getElementById('console');
        return c.scrollHeight > c.clientHeight && c.scrollTop + c.clientHeight >= c.scrollHeight - 1; })()`),
    'the console is not scrolled to its end');
    await page.waitForProbes(probeTable('default_frame_probes.txt'), 'the default frame after the help');
    const controls = await page.evaluate(`document.getElementById('controls').textContent`);
    for (const word of ['ESC', 'F2', 'F3', 'F4', 'rato'])
        check(controls.includes(word), `the controls line does not mention ${word}: ${controls}`);
    await page.expectNoFurtherOutput();
});

test('Page.KeepsTheBrowsersOwnReactionsAwayFromTheCanvas', async (page) => {
    await page.started();
    await page.evaluate(`window.exemploMark = 1`);
    // A short window, so that the page could scroll if a key or the wheel made it (the
    // picture's centre, where the wheel turns, still in it).
    await page.browser.setViewport(800, 400);
    // F1 could open a page of help: Chromium counts its pages; elsewhere the page's address.
    const pages = async () => (page.browser.engine === 'chromium'
        ? (await page.browser.send('Target.getTargets', {}, null)).targetInfos.length : page.evaluate('location.href'));
    const before = await pages();
    // WebKit's MiniBrowser takes F5 and Ctrl+R for itself before the page sees them, so there
    // they reload the page whatever the page does (below); Chromium and Firefox hand them over.
    const browserReloads = page.browser.engine === 'webkit';
    const reloadKeys = [['F5', [], [specialEchoLine(5)]], ['r', ['Control_L'], [specialEchoLine(114), keyEchoLine(0x12)]]];
    for (const [keysym, held, lines] of [
        ...(browserReloads ? [] : reloadKeys),
        ['F1', [], [specialEchoLine(1)]], ['Down', [], [specialEchoLine(103)]], ['Page_Down', [], [specialEchoLine(105)]],
        ['End', [], [specialEchoLine(107)]], ['space', [], [keyEchoLine(32)]],
    ]) {
        await page.type(keysym, held);
        await page.expectLines(lines, `${[...held, keysym].join('+')} reaches the program`);
    }
    await page.wheel(200, 200, 0, 120);
    await page.expectLines([mouseEchoLine(4, 0, 200, 200), mouseEchoLine(4, 1, 200, 200)], 'the wheel reaches the program');
    checkEqual(1, await page.evaluate('window.exemploMark'), 'F5 or Ctrl+R reloaded the page');
    checkEqual(0, await page.evaluate('window.scrollY'), 'the page scrolled');
    checkEqual(before, await pages(), 'F1 opened a page of help');
    // A headless browser shows no context menu; the page's refusal of it is what can be seen.
    checkEqual(true, await page.evaluate(`(() => {
        const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
        document.getElementById('canvas').dispatchEvent(event);
        return event.defaultPrevented; })()`), 'the context menu over the canvas is refused');
    await page.expectNoFurtherOutput();
    for (const [keysym, held] of browserReloads ? reloadKeys : []) {
        await page.evaluate(`window.exemploMark = 1`);
        await page.type(keysym, held);
        await page.waitUntil(() => page.evaluate('window.exemploMark === undefined').catch(() => false),
            `${[...held, keysym].join('+')} to reload the page, as WebKit's MiniBrowser does`);
    }
});

// WebGL's absence is learnt from the program's own attempt at its context: the page says so,
// nothing is written, and no button is left that could do nothing.
test('Page.SaysPlainlyWhenTheBrowserHasNoWebGL', async (page) => {
    await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say something');
    checkEqual('Este navegador não tem WebGL (ou tem-no desligado): o Exemplo não pode desenhar aqui.',
        await page.statusText(), 'the page without WebGL');
    await page.expectNoFurtherOutput('no console lines without WebGL');
    checkEqual([], (await page.pageButtons()).filter((b) => !b.disabled).map((b) => b.text), 'buttons enabled without WebGL');
    checkEqual(true, await page.evaluate(`document.getElementById('restart').hidden`), 'Recomeçar offered, which would change nothing');
}, { webgl: false });

// A zip unpacked and its index.html double-clicked: the same start as when served.
test('Page.OpenedFromDiskStartsWithTheHelpAndTheFirstFrame', async (page) => {
    check(page.url.startsWith('file:'), `the page's address: ${page.url}`);
    await page.started();
    checkEqual('', await page.statusText(), 'the page\'s word from disk');
    checkEqual([], (await page.pageButtons()).filter((b) => b.disabled).map((b) => b.text), 'buttons still off once the program runs');
    await page.type('h');
    await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help again, from disk');
}, { fromDisk: true });

// From disk, where a browser refuses what the program's loader fetches: here a loader that
// fetches its part beside the page, as Emscripten's does when the WebAssembly is a file of its
// own. Firefox lets a page from disk fetch a file beside it; Chromium and WebKit do not.
test('Page.FromDiskWhereTheBrowserRefusesTheProgramSaysWhatToDoWithTheButtonsOff', async (page) => {
    const folder = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'exemplo-refused.'));
    try {
        for (const file of ['index.html', 'page.js', 'page.css'])
            copyFileSync(join(process.env.EXEMPLO_WEB_SITE, file), join(folder, file));
        writeFileSync(join(folder, 'exemplo.js'), "fetch('exemplo.wasm').then((response) => response.arrayBuffer());\n");
        writeFileSync(join(folder, 'exemplo.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
        await page.browser.navigate(pathToFileURL(join(folder, 'index.html')).href);
        await page.waitUntil(async () => /^Aberta do disco/.test(await page.statusText().catch(() => '')), 'the page to say what happened');
        const said = await page.statusText();
        check(/file:\/\//.test(said) && /python3 -m http.server -b 127.0.0.1/.test(said), `the page's word: ${said}`);
        checkEqual([], (await page.pageButtons()).filter((b) => !b.disabled).map((b) => b.text), 'buttons enabled');
        checkEqual(true, await page.evaluate(`document.getElementById('restart').hidden`), 'Recomeçar offered, which would fail the same way');
        page.errors.length = 0;
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}, { fromDisk: true }, ['chromium', 'webkit']);

// Every WebGL context the page makes, counted from before its first script.
const countContexts = `(() => {
    const made = new Set();
    window.exemploContexts = () => made.size;
    for (const Canvas of [HTMLCanvasElement, window.OffscreenCanvas].filter(Boolean)) {
        const getContext = Canvas.prototype.getContext;
        Canvas.prototype.getContext = function (type, ...rest) {
            const context = getContext.call(this, type, ...rest);
            if (context && /webgl/.test(type))
                made.add(context);
            return context;
        };
    }
})();`;

test('Page.MakesOneWebGLContext', async (page) => {
    await page.started();
    await page.type('p');
    await page.expectLines([keyEchoLine(112)], 'p echoed');
    checkEqual(1, await page.evaluate('window.exemploContexts()'), 'WebGL contexts made by the page');
}, { beforeLoad: countContexts }, ['chromium', 'firefox']);

test('Page.LoadsWithoutAnErrorInTheBrowsersConsole', async (page) => {
    await page.started();
    // The icon is the last thing a browser asks for: once the server has answered it, and
    // Chromium has finished with it (what it says of an icon it could not load comes before
    // that), the console has all it will say of the load. Firefox says nothing in the page's
    // console of an icon it could not load.
    await page.waitUntil(() => page.answered.includes('/exemplo.png'), 'the browser to ask for the icon');
    if (page.browser.requestsDone)
        await page.waitUntil(() => page.browser.requestsDone.has(new URL('exemplo.png', page.url).href), 'the browser to finish with the icon');
    checkEqual([], page.browser.consoleErrors, 'errors in the browser\'s console at load');
}, {}, ['chromium', 'firefox']);

// ---- installed from the browser, and offline ----

// Every file of a site's folder, as paths within it, but its service worker.
function siteFolderFiles(folder, within = '') {
    return readdirSync(join(folder, within), { withFileTypes: true }).flatMap((entry) => {
        const path = within ? `${within}/${entry.name}` : entry.name;
        return entry.isDirectory() ? siteFolderFiles(folder, path) : path === 'service-worker.js' ? [] : [path];
    }).sort();
}

// The build a site's service worker was written for.
function buildOf(folder) {
    const found = /^const build = '([0-9a-f]+)';$/m.exec(readFileSync(join(folder, 'service-worker.js'), 'utf8'));
    check(found, `no build named in ${folder}/service-worker.js`);
    return found[1];
}

// The names of the caches the page's origin holds.
const cacheNames = (page) => page.evaluate('caches.keys()');

// The caches the page's origin holds, each with the addresses it keeps, sorted. Opening a cache
// by its name makes it again if a worker has just removed it: read them only when none may be
// removing one.
const keptCaches = (page) => page.evaluate(`(async () => {
    const kept = {};
    for (const name of await caches.keys())
        kept[name] = (await (await caches.open(name)).keys()).map((request) => request.url).sort();
    return kept;
})()`);

// What a site's service worker must keep once in charge: one cache, named for the site and the
// build, holding every file of the site's folder and nothing else.
function expectedCache(url, folder) {
    return { [`exemplo ${url} ${buildOf(folder)}`]: siteFolderFiles(folder).map((file) => new URL(file, url).href) };
}

// Until the page's service worker is in charge of it, its install (and cache) done.
async function workerInCharge(page, what) {
    await page.waitUntil(() => page.evaluate(`(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return Boolean(navigator.serviceWorker.controller && registration && registration.active &&
            registration.active.state === 'activated' && !registration.installing && !registration.waiting);
    })()`), what);
}

// A copy of the built site, for a case that changes it, served on an address of its own while
// `body(folder, url)` runs; then removed.
async function withACopyOfTheSite(body) {
    const top = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'exemplo-site.'));
    const folder = join(top, 'site');
    cpSync(process.env.EXEMPLO_WEB_SITE, folder, { recursive: true });
    let server = null;
    try {
        let url;
        ({ server, url } = await serveSite(folder));
        await body(folder, url);
    } finally {
        server?.close();
        server?.closeAllConnections();
        rmSync(top, { recursive: true, force: true });
    }
}

// The service worker written again for a site's folder as the build writes it (src/web), for
// the files its worker keeps, in the build's order.
function writeServiceWorker(folder) {
    const cmake = process.env.EXEMPLO_CMAKE || 'cmake';
    const sources = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'src', 'web');
    const kept = [...readFileSync(join(folder, 'service-worker.js'), 'utf8').matchAll(/^ {4}'([^']+)': '[0-9a-f]{64}',$/gm)].map((found) => found[1]);
    const made = spawnSync(cmake, [`-DSITE=${folder}`, `-DFILES=${kept.join(',')}`,
        `-DTEMPLATE=${join(sources, 'service-worker.js')}`, `-DOUTPUT=${join(folder, 'service-worker.js')}`,
        '-P', join(sources, 'service_worker.cmake')], { encoding: 'utf8' });
    check(made.status === 0, `the service worker could not be written: ${made.stderr}`);
}

// The engines whose service workers run here: every one.
const workerEngines = engines;

// The manifest as Chromium reads it for installing the page, in each of the page's languages,
// and what Chromium says would keep the page from being installed: in the profile's own context,
// as a visitor's page is (Chromium installs nothing off the record).
test('Install.ChromiumFindsTheManifestInThePagesLanguageAndNothingKeepsItFromInstalling', async (page) => {
    await page.started();
    await workerInCharge(page, 'the service worker');
    const site = process.env.EXEMPLO_WEB_SITE;
    for (const language of ['pt', 'en']) {
        if (await page.language() !== language)
            await page.switchLanguage();
        const found = await page.browser.send('Page.getAppManifest');
        checkEqual([], found.errors, `the errors in the ${language} manifest`);
        checkEqual(new URL(`manifest.${language}.webmanifest`, page.url).href, found.url, 'the manifest\'s address');
        const manifest = JSON.parse(found.data);
        const said = await page.evaluate(`document.querySelector('meta[name="description"]').content`);
        checkEqual({ lang: language, description: said }, { lang: manifest.lang, description: manifest.description },
            `the ${language} manifest's language and description, against the page's`);
        checkEqual({ start_url: './', scope: './', display: 'standalone' },
            { start_url: manifest.start_url, scope: manifest.scope, display: manifest.display }, 'where the installed page starts, and how');
        const rgb = (hex) => `rgb(${[1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).join(', ')})`;
        checkEqual(await page.evaluate(`[getComputedStyle(document.body).backgroundColor, document.querySelector('meta[name="theme-color"]').content]`),
            [rgb(manifest.background_color), manifest.theme_color], 'the manifest\'s colours, against the page\'s background and theme colour');
    }
    // The two manifests differ only in what is said in their language.
    const [pt, en] = ['pt', 'en'].map((language) => JSON.parse(readFileSync(join(site, `manifest.${language}.webmanifest`), 'utf8')));
    checkEqual({ ...pt, lang: '', description: '' }, { ...en, lang: '', description: '' }, 'the English manifest beside the Portuguese');
    const { installabilityErrors } = await page.browser.send('Page.getInstallabilityErrors');
    checkEqual([], installabilityErrors, 'what keeps Chromium from installing the page');
    // Each icon as the browser shows it: the size it is said to be; and the maskable one, on
    // the background of its corner everywhere a mask may cut, outside the central circle of 80%.
    for (const icon of en.icons) {
        const drawn = await page.evaluate(`(async () => {
            const image = new Image();
            image.src = ${JSON.stringify(icon.src)};
            await image.decode();
            const canvas = document.createElement('canvas');
            canvas.width = image.naturalWidth;
            canvas.height = image.naturalHeight;
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            const { data, width, height } = context.getImageData(0, 0, canvas.width, canvas.height);
            const cut = [];
            for (let y = 0; y < height; ++y) {
                for (let x = 0; x < width; ++x) {
                    const at = 4 * (y * width + x);
                    const away = Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2);
                    if (away > 0.4 * width && [0, 1, 2].some((c) => Math.abs(data[at + c] - data[c]) > 8))
                        cut.push([x, y]);
                }
            }
            return { size: width + 'x' + height, cut: cut.length, first: cut[0] };
        })()`);
        checkEqual(icon.sizes, drawn.size, `the size of ${icon.src}`);
        if (icon.purpose === 'maskable')
            checkEqual({ cut: 0 }, { cut: drawn.cut, ...(drawn.first ? { first: drawn.first } : {}) }, `pixels of the figure a mask would cut from ${icon.src}`);
    }
    const touchIcon = await page.evaluate(`(async () => { const image = new Image();
        image.src = document.querySelector('link[rel="apple-touch-icon"]').href; await image.decode(); return image.naturalWidth; })()`);
    check(touchIcon >= 180, `the icon for iOS is ${touchIcon} pixels wide`);
}, { installable: true }, ['chromium']);

// Installed as Chromium installs it, and opened as the installed app: the page from its start
// address runs as in a tab. Headless, Chromium has no window to make standalone (the app's page
// does not match display-mode: standalone); the page has nothing that depends on it.
test('Install.InstalledAndOpenedAsAnAppThePageRunsAsInATab', async (page) => {
    await page.started();
    const manifestId = new URL('./', page.url).href;
    await page.browser.send('PWA.install', { manifestId });
    const before = page.browser.targetId;
    await page.browser.send('PWA.launch', { manifestId }, null);
    const app = await page.waitUntil(async () => (await page.browser.send('Target.getTargets', {}, null)).targetInfos
        .find((target) => target.type === 'page' && target.targetId !== before && target.url === page.url), 'the app\'s page');
    await page.browser.attach(app.targetId);
    await page.browser.setViewport(800, 900);
    page.cursor = 0;
    page.box = null;
    await page.started();
    await page.pressButton('Ajuda');
    await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the Ajuda button in the app');
    await page.focusThePicture();
    await page.type('p');
    await page.expectLines([keyEchoLine(112)], 'p in the app');
    await page.waitUntilMoving('the small cubes in the app');
}, { installable: true }, ['chromium']);

// Visited once, the page's files are kept: with the server gone, the page opens again and runs.
// Nothing else is kept meanwhile: not a file the server has not, nor another origin's.
test('Offline.VisitedOnceThePageOpensWithoutTheServerAndDrawsTheFirstFrame', async (page) => {
    await page.started();
    await workerInCharge(page, 'the service worker');
    const site = process.env.EXEMPLO_WEB_SITE;
    const other = page.url.replace('127.0.0.1', 'localhost');
    await page.evaluate(`Promise.all([fetch('nothing-here.js'), fetch('index.html?another=1')])`);
    // Another origin's file the page may not even ask for: its policy refuses it.
    checkEqual('refused', await page.evaluate(`fetch(${JSON.stringify(other + 'nothing-here.png')}, { mode: 'no-cors' })
        .then(() => 'fetched', () => 'refused')`), 'another origin\'s file asked for');
    await forgetTheCasesOwnRefusals(page, 1);
    checkEqual(expectedCache(page.url, site), await keptCaches(page), 'the caches, once the worker is in charge');
    page.served.server.close();
    page.served.server.closeAllConnections();
    await page.visit();
    await page.started();
    await page.type('h');
    await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help again, offline');
    checkEqual('', await page.statusText(), 'the page\'s word offline');
}, {}, workerEngines);

// A server between two builds, or without one of the site's files: no cache is made, and the
// page still runs from the network.
test('Offline.ASiteMissingAFileGetsNoCacheAndStillRuns', async (page) => {
    await withACopyOfTheSite(async (folder, url) => {
        rmSync(join(folder, 'icons', 'exemplo-512.png'));
        await page.visit(url);
        await page.started();
        // The worker the page asked for, to its end: in charge, or thrown away.
        await page.evaluate(`navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).then((registration) => {
            const worker = registration.installing || registration.waiting || registration.active;
            const seen = () => { if (worker.state === 'redundant' || worker.state === 'activated') window.exemploWorkerEnd = worker.state; };
            worker.addEventListener('statechange', seen);
            seen();
        }, (error) => { window.exemploWorkerEnd = String(error); })`);
        checkEqual('redundant', await page.waitUntil(() => page.evaluate('window.exemploWorkerEnd'), 'the service worker\'s install to end'),
            'the service worker of a site missing a file');
        checkEqual({}, await keptCaches(page), 'the caches after a failed install');
    });
}, {}, workerEngines);

// A new build served: the next visit opens its page and its program, and its worker, once in
// charge, has removed the build before's cache.
test('Offline.ANewBuildServedIsTakenAtTheNextVisitAndTheOldCacheRemoved', async (page) => {
    await withACopyOfTheSite(async (folder, url) => {
        await page.visit(url);
        await page.started();
        await workerInCharge(page, 'the first build\'s service worker');
        const before = expectedCache(url, folder);
        checkEqual(before, await keptCaches(page), 'the first build\'s cache');
        // Another build: its page and its program each marked, so that both are seen to come.
        const index = join(folder, 'index.html');
        writeFileSync(index, readFileSync(index, 'utf8').replace('<head>', '<head>\n<meta name="exemplo-build" content="new">'));
        writeFileSync(join(folder, 'exemplo.js'), readFileSync(join(folder, 'exemplo.js'), 'utf8') + '\nwindow.exemploBuild = "new";\n');
        writeServiceWorker(folder);
        const after = expectedCache(url, folder);
        check(Object.keys(after)[0] !== Object.keys(before)[0], `the new build's cache has the old one's name: ${Object.keys(after)[0]}`);
        await page.visit();
        await page.started();
        checkEqual(['new', 'new'], await page.evaluate(`[document.querySelector('meta[name="exemplo-build"]')?.content, window.exemploBuild]`),
            'the page and the program at the next visit');
        await page.waitUntil(async () => JSON.stringify(await cacheNames(page)) === JSON.stringify(Object.keys(after)), 'the new build\'s cache alone');
        checkEqual(after, await keptCaches(page), 'the new build\'s cache');
    });
}, {}, workerEngines);

// Opened from disk, as the web archive is: no service worker is asked for, and nothing is said of one.
test('Offline.FromDiskThePageAsksForNoServiceWorkerAndSaysNothing', async (page) => {
    await page.started();
    checkEqual(0, await page.evaluate('window.exemploWorkersAskedFor'), 'service workers asked for from disk');
    checkEqual('', await page.statusText(), 'the page\'s word from disk');
    checkEqual([], page.browser.consoleErrors, 'errors in the browser\'s console from disk');
}, {
    fromDisk: true,
    beforeLoad: `window.exemploWorkersAskedFor = 0;
        if (window.ServiceWorkerContainer) {
            const register = ServiceWorkerContainer.prototype.register;
            ServiceWorkerContainer.prototype.register = function (...rest) { ++window.exemploWorkersAskedFor; return register.apply(this, rest); };
        }`,
}, ['chromium', 'firefox']);

// ---- visitors with a keyboard or a screen reader ----

// The page as Chromium's accessibility tree gives it to a screen reader.
async function accessibilityTree(page) {
    await page.browser.send('Accessibility.enable');
    const { nodes } = await page.browser.send('Accessibility.getFullAXTree');
    return nodes.filter((node) => !node.ignored).map((node) => ({
        role: node.role?.value,
        name: node.name?.value,
        properties: Object.fromEntries((node.properties || []).map((p) => [p.name, p.value?.value])),
    }));
}

test('Accessibility.TheFigureIsNamedThePageHasItsLandmarkHeadingAndLiveStatus', async (page) => {
    await page.started();
    const tree = await accessibilityTree(page);
    const find = (role, name) => tree.find((node) => node.role === role && (name === undefined || name.test(node.name || '')));
    const wanted = [
        ['the figure, named for what it shows', find('application', /^A figura do Exemplo: um cubo de seis cores/)],
        ['the main landmark', find('main')],
        ['the level-one heading', tree.find((node) => node.role === 'heading' && node.name === 'Exemplo' && node.properties.level === 1)],
        ['the sentence on Exemplo', find('StaticText', /^O Exemplo é uma pequena demonstração interativa de gráficos 3-D/)],
        ['Tab and Shift+Tab said', find('StaticText', /Tab incluída; Shift\+Tab sai da figura/)],
        ['the live status', tree.find((node) => node.role === 'status' && node.properties.live === 'polite')],
        ['the console, a named log not read out', tree.find((node) => node.role === 'log' && node.name === 'Consola do programa' && (node.properties.live ?? 'off') === 'off')],
        ['the buttons, a named group', find('group', /^Controlos$/)],
    ];
    checkEqual([], wanted.filter(([, node]) => !node).map(([what]) => what), 'missing from the accessibility tree');
    check(find('application').properties.focused === true, 'the figure does not have the focus at load');
    // The run's end said in the live region, and the keyboard on Recomeçar.
    await page.type('Escape');
    await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say the program ended');
    const after = await accessibilityTree(page);
    checkEqual('O programa terminou, com o estado 1.', after.find((node) => node.role === 'status')?.name ||
        after.find((node) => node.role === 'StaticText' && /O programa terminou/.test(node.name))?.name, 'the status said at the end');
    // The document itself counts as focused too; the element within it is wanted.
    const focused = after.find((node) => node.properties.focused === true && node.role !== 'RootWebArea');
    checkEqual({ role: 'button', name: 'Recomeçar' }, { role: focused?.role, name: focused?.name }, 'the focus after ESC');
}, {}, ['chromium']);

// ---- Portuguese or English ----

// The page's own words in one language, and what the program writes, the same in both.
async function checkPageLanguage(page, language, [turn, quit, restart]) {
    checkEqual(language, await page.language(), 'the page\'s language');
    const texts = (await page.pageButtons()).map((b) => b.text);
    checkEqual([turn, quit], [texts[0], texts[texts.length - 1]], `the buttons in ${language}`);
    checkEqual(restart, await page.evaluate(`document.getElementById('restart').textContent`), `Recomeçar in ${language}`);
}

// Each: the language, its words on three buttons, and what it says at the end.
const [firstButton, lastButton] = [tableButtons[0], tableButtons[tableButtons.length - 1]];
const english = ['en', [firstButton.en, lastButton.en, 'Restart'], 'The program ended, with status 1.'];
const portuguese = ['pt', [firstButton.pt, lastButton.pt, 'Recomeçar'], 'O programa terminou, com o estado 1.'];

// The switch says again at once what the page has said, and the choice is kept for the next visit.
for (const [name, languages, first, second, only] of [
    ['EnglishForABrowserThatPrefersItAndTheSwitchGivesPortuguese', ['en-US', 'en'], english, portuguese, engines],
    ['PortugueseForABrowserThatPrefersItAndTheSwitchGivesEnglish', ['pt-BR', 'en'], portuguese, english, ['chromium', 'firefox']],
    ['PortugueseForABrowserThatPrefersItToEnglishAfterAnotherLanguage', ['fr-FR', 'pt', 'en'], portuguese, english, ['chromium', 'firefox']],
]) {
    test(`Language.${name}`, async (page) => {
        await page.started();
        await checkPageLanguage(page, first[0], first[1]);
        await page.type('a');
        await page.expectLines([keyEchoLine(97)], 'a echoed');
        await page.switchLanguage();
        await checkPageLanguage(page, second[0], second[1]);
        // The program's lines are as it writes them, in either.
        await page.type('h');
        await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help after the switch');
        await page.type('Escape');
        await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say the program ended');
        checkEqual(second[2], await page.statusText(), 'the end in the language switched to');
        await page.switchLanguage();
        checkEqual(first[2], await page.statusText(), 'the end after switching back');
        await page.switchLanguage();
        await page.visit();
        await checkPageLanguage(page, second[0], second[1]);
    }, { languages }, only);
}

// ---- the frame ----

test('PolygonMode.F3OutlinesF4PointsSurviveAResetAndF2FillsAgain', async (page) => {
    await page.started();
    for (const [keysym, code, table] of [['F3', 3, 'outline_probes.txt'], ['F4', 4, 'point_probes.txt']]) {
        await page.type(keysym);
        await page.expectLines([specialEchoLine(code)], `${keysym} echoed`);
        await page.waitForProbes(probeTable(table), `${keysym}'s frame`);
        await page.type('i');
        await page.expectLines([keyEchoLine(105)], 'i echoed');
        const still = await page.waitUntilStill('after the reset');
        checkEqual([], failedProbes(still, probeTable(table)), `the reset changed ${keysym}'s mode`);
        await page.type('F2');
        await page.expectLines([specialEchoLine(2)], 'F2 echoed');
        await page.waitForProbes(probeTable('default_frame_probes.txt'), 'the filled faces again');
    }
    await page.expectNoFurtherOutput();
});

// The page's frame against the desktop program's, drawn by Mesa in an X server of its own in
// the same run: pixels whose colours differ, by more than the probes' tolerance in a channel.
function differingPixels(pageFrame, desktopFrame) {
    const differing = [];
    for (let y = 0; y < desktopFrame.height; ++y) {
        for (let x = 0; x < desktopFrame.width; ++x) {
            if (!isNear(pageFrame.at(x, y), desktopFrame.at(x, y)))
                differing.push([x, y]);
        }
    }
    return differing;
}

// Both frames and their difference (white where they differ, the desktop's dimmed elsewhere),
// as pictures beside the log.
function saveFrames(name, pageFrame, desktopFrame, differing) {
    const { width, height } = desktopFrame;
    const picture = (colourAt) => {
        const pixels = Buffer.alloc(width * height * 3);
        for (let y = 0; y < height; ++y)
            for (let x = 0; x < width; ++x)
                pixels.set(colourAt(x, y).map((c) => Math.round(255 * c)), 3 * (y * width + x));
        return writePng({ width, height, channels: 3, pixels });
    };
    const marked = new Set(differing.map(([x, y]) => y * width + x));
    const files = {
        page: picture((x, y) => pageFrame.at(x, y) || [0, 0, 0]),
        desktop: picture((x, y) => desktopFrame.at(x, y)),
        difference: picture((x, y) => (marked.has(y * width + x) ? [1, 1, 1] : desktopFrame.at(x, y).map((c) => c / 4))),
    };
    return Object.entries(files).map(([what, png]) => {
        const file = `${name}.${what}.png`;
        writeFileSync(file, png);
        return `${process.cwd()}/${file}`;
    });
}

// Mesa 25 draws a few pixels of the smoothed lines and points otherwise than Mesa 22.3 does,
// which the page follows: a few pixels of a frame may differ, no more.
const differingPixelsAllowed = 16;

// The page and the desktop program given the same keys, each frame compared whole after each
// row's keys: the smoothed lines and points of every mode, at five sizes of the cube. A reset
// keeps the mode and brings the size back. At 1.1 and 0.9 the small cubes' corners fall off
// the pixel corners, where a smoothed point's square reaches pixels beyond its disc.
const presses = (count, keysym, echoes) => Array(count).fill([keysym, echoes]);
// At 0.9 the small X cube's top left corner is 5.4 pixels from its centre at (4, 0), at
// (354.6, 194.6): its point's square reaches four pixels, and the one whose centre lies 0.9 of
// a pixel away each way is beyond the point's disc. Probed in each frame alone, so that a
// disc lost by both still fails.
const discProbes = (() => {
    const view = new ViewMap(400, 400);
    const x = Math.floor(view.cornerX(4 - 0.135)), y = Math.floor(view.cornerY(0.135));
    return [
        { what: 'the small X cube\'s top left point, at its corner', x, y, colour: colours.red },
        { what: 'the small X cube\'s top left point, right', x: x + 1, y, colour: colours.red },
        { what: 'the small X cube\'s top left point, below', x, y: y + 1, colour: colours.red },
        { what: 'the small X cube\'s top left point, beyond its disc', x: x + 1, y: y + 1, colour: colours.black },
    ];
})();
test('Frame.EqualsTheDesktopProgramsPixelForPixelInEveryModeAndSize', async (page) => {
    const program = process.env.EXEMPLO_DESKTOP_PROGRAM;
    check(program, 'EXEMPLO_DESKTOP_PROGRAM names no desktop program');
    await page.started();
    const desktop = await DesktopProgram.start(program, expectedHelpLines());
    try {
        const shifted = (byte) => [specialEchoLine(112), keyEchoLine(byte)];
        for (const [state, keys, probes = []] of [
            ['at start', []],
            ['F3', [['F3', [specialEchoLine(3)]]]],
            ['F3 after one +', presses(1, 'plus', shifted(43))],
            ['F3 after five +', presses(4, 'plus', shifted(43))],
            ['F4 after five +', [['F4', [specialEchoLine(4)]]]],
            ['F4', [['i', [keyEchoLine(105)]]]],
            ['F4 after one -', presses(1, 'minus', [keyEchoLine(45)]), discProbes],
            ['F4 after five -', presses(4, 'minus', [keyEchoLine(45)])],
        ]) {
            for (const [keysym, echoes] of keys) {
                await page.type(keysym);
                await page.expectLines(echoes, `${keysym} echoed`);
                await desktop.type(keysym, echoes.length);
            }
            const pageFrame = await page.waitUntilStill(state);
            const desktopFrame = await desktop.stillFrame();
            for (const [side, frame] of [['page', pageFrame], ['desktop program', desktopFrame]])
                checkEqual([], failedProbes(frame, probes), `${state}: the ${side}'s frame`);
            const differing = differingPixels(pageFrame, desktopFrame);
            note(`${state}: ${differing.length} of ${400 * 400} pixels differ from the desktop's`);
            if (differing.length <= differingPixelsAllowed)
                continue;
            const files = saveFrames(`${page.browser.engine}.frame-${state.replace(/\W+/g, '-')}`, pageFrame, desktopFrame, differing);
            const first = differing.slice(0, 8).map(([x, y]) => `(${x}, ${y}) page ${pageFrame.at(x, y)} desktop ${desktopFrame.at(x, y)}`);
            check(false, `${state}: ${differing.length} pixels differ from the desktop program's frame, more than ${differingPixelsAllowed}; ` +
                `the first: ${first.join('; ')}. The frames and their difference: ${files.join(' ')}`);
        }
    } finally {
        await desktop.close();
    }
});

// The central cube's face: its first and last covered pixel columns (and rows) at a size.
function sizeProbes(size) {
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

for (const [name, keysym, byte, shifted, step, presses, limit] of [
    ['TenPlusesReachTwo', 'plus', 43, true, (s) => (s < 2 ? Math.fround(s + 0.1) : s), 10, Math.fround(2.0000002)],
    ['SevenMinusesReachPointThree', 'minus', 45, false, (s) => (s > 0.3 ? Math.fround(s - 0.1) : s), 7, Math.fround(0.29999992)],
]) {
    test(`CubeSize.${name}`, async (page) => {
        await page.started();
        const echo = [...(shifted ? [specialEchoLine(112)] : []), keyEchoLine(byte)];
        let size = 1;
        for (let press = 1; press <= presses; ++press) {
            size = step(size);
            await page.type(keysym);
            await page.expectLines(echo, `press ${press} echoed`);
            await page.waitForProbes(sizeProbes(size), `the cube's size after press ${press}`);
        }
        checkEqual(limit, size, 'the size at the limit');
        await page.type(keysym);
        await page.expectLines(echo, 'the press past the limit echoed');
        const still = await page.waitUntilStill('past the limit');
        checkEqual([], failedProbes(still, sizeProbes(size)), 'the size past the limit');
        await page.expectNoFurtherOutput();
    });
}

// ---- the small cubes ----

// The trace as the program works it out: single-precision values, each sum in double.
function tracePath(count) {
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

test('SmallCubes.OneFullCycleTracesEveryTickExactlyThenStartsOver', async (page) => {
    await page.started();
    await page.type('p');
    await page.expectLines([keyEchoLine(112)], 'p echoed');
    const lines = await page.takeLines(65);
    checkEqual(tracePath(65), lines, 'the trace');
    checkEqual(['4.000000', '3.900000', '1.000002', '###0.900002', '###3.900000', '4.000000', '3.900000'],
        [0, 1, 30, 31, 61, 62, 63].map((i) => lines[i]), 'the turning points');
    await page.type('p');
    // Ticks may come before the echo; none after it.
    const rest = await page.takeLines(1);
    let tail = rest;
    while (tail[tail.length - 1] !== keyEchoLine(112))
        tail = tail.concat(await page.takeLines(1));
    checkEqual(tracePath(65 + tail.length - 1).slice(65), tail.slice(0, -1), 'the trace before the stop');
    // The cubes stay where they stopped while ticks go by, and no trace line comes meanwhile.
    await page.waitUntilStill('the small cubes stopped');
    await page.expectNoFurtherOutput('no trace once stopped');
});

// Resetting while everything moves: the first frame again, and the trace stops.
for (const [name, keysym, echoes] of [
    ['LowerCaseI', 'i', [keyEchoLine(105)]],
    ['UpperCaseI', 'I', [specialEchoLine(112), keyEchoLine(73)]],
    ['F1', 'F1', [specialEchoLine(1)]],
]) {
    test(`Reset.${name}StopsEverythingAndBringsBackTheFirstFrame`, async (page) => {
        await page.started();
        await page.click('right', 30, 370);
        await page.expectLines([mouseEchoLine(2, 0, 30, 370), mouseEchoLine(2, 1, 30, 370)], 'the right button');
        for (let press = 0; press < 3; ++press) {
            await page.type('plus');
            await page.expectLines([specialEchoLine(112), keyEchoLine(43)], '+ echoed');
        }
        await page.type('p');
        await page.expectLines([keyEchoLine(112)], 'p echoed');
        await page.takeLines(3);
        await page.waitUntilMoving('turning and sliding');
        await page.type(keysym);
        let before = [];
        while (before[before.length - 1] !== echoes[echoes.length - 1])
            before = before.concat(await page.takeLines(1));
        checkEqual(echoes, before.filter((line) => !/^(###)?[0-9.]+$/.test(line)), 'the echo of the reset');
        const still = await page.waitUntilStill('after the reset');
        checkEqual([], failedProbes(still, probeTable('default_frame_probes.txt')), 'the first frame after the reset');
        await page.expectNoFurtherOutput();
    });
}

// ---- the mouse ----

const axisButtons = [['X', 'left', 0, 'red X axis'], ['Y', 'middle', 1, 'green Y axis'], ['Z', 'right', 2, 'small Z cube over the centre']];

for (const [axis, button, glutButton, stays] of axisButtons) {
    test(`Rotation.About${axis}StartsWithItsButtonAndStopsWhereItIs`, async (page) => {
        await page.started();
        await page.click(button, 300, 320);
        await page.expectLines([mouseEchoLine(glutButton, 0, 300, 320), mouseEchoLine(glutButton, 1, 300, 320)], 'the press and release');
        await page.waitUntilMoving(`turning about ${axis}`);
        await page.click(button, 60, 90);
        await page.expectLines([mouseEchoLine(glutButton, 0, 60, 90), mouseEchoLine(glutButton, 1, 60, 90)], 'the second press and release');
        const still = await page.waitUntilStill(`stopped about ${axis}`);
        check(failedProbes(still, probeTable('default_frame_probes.txt')).length > 0, 'the figure stopped where it began');
        // The axis turned about stays where it was.
        checkEqual([], failedProbes(still, probeTable('default_frame_probes.txt').filter((p) => p.what === stays)), `the ${axis} axis moved`);
        await page.expectNoFurtherOutput();
    });
}

test('Rotation.AnotherButtonSwitchesTheAxisAndTheSameButtonStops', async (page) => {
    await page.started();
    await page.click('left', 10, 10);
    await page.expectLines([mouseEchoLine(0, 0, 10, 10), mouseEchoLine(0, 1, 10, 10)], 'the left button');
    await page.waitUntilMoving('about X');
    await page.click('middle', 390, 10);
    await page.expectLines([mouseEchoLine(1, 0, 390, 10), mouseEchoLine(1, 1, 390, 10)], 'the middle button');
    await page.waitUntilMoving('about Y, switched without a pause');
    await page.click('middle', 390, 390);
    await page.expectLines([mouseEchoLine(1, 0, 390, 390), mouseEchoLine(1, 1, 390, 390)], 'the middle button again');
    const filled = await page.waitUntilStill('stopped about Y');
    await page.expectNoFurtherOutput();
    // The picture of the page in docs/web.md: the figure turned, the console beneath.
    if (page.browser.engine === 'chromium') {
        const { height } = await page.evaluate(`(() => { const r = document.getElementById('console').getBoundingClientRect(); return { height: r.bottom + 16 }; })()`);
        writeFileSync('exemplo-web-page.png', await page.browser.screenshot({ x: 0, y: 0, width: 800, height: Math.ceil(height) }));
    }
    // Turned about two axes, every face's outline shows each of its edges, the one that closes
    // it included: wherever two colours meet in the filled frame, the outlined one is lit.
    await page.type('F3');
    await page.expectLines([specialEchoLine(3)], 'F3 echoed');
    const outlined = await page.waitUntilStill('the turned figure outlined');
    const unlit = edgesNotOutlined(filled, outlined);
    checkEqual([], unlit.slice(0, 8), `edges of the filled frame with no outline near them (${unlit.length} in all, the first shown)`);
    await page.expectNoFurtherOutput();
});

// The places where two colours meet in a filled frame with no lit pixel of the outlined frame
// of the same view within a pixel: an edge that the outlines left out.
function edgesNotOutlined(filled, outlined) {
    const black = [0, 0, 0];
    const litNear = (x, y) => {
        for (let dy = -1; dy <= 1; ++dy)
            for (let dx = -1; dx <= 1; ++dx) {
                const colour = outlined.at(x + dx, y + dy);
                if (colour !== null && !isNear(colour, black))
                    return true;
            }
        return false;
    };
    const unlit = [];
    for (let y = 0; y + 1 < filled.height; ++y)
        for (let x = 0; x + 1 < filled.width; ++x) {
            const here = filled.at(x, y);
            if ((!isNear(filled.at(x + 1, y), here) || !isNear(filled.at(x, y + 1), here)) && !litNear(x, y))
                unlit.push([x, y]);
        }
    return unlit;
}

test('MouseEcho.EachButtonAndEachWayOfTheWheelIsEchoedOnPressAndReleaseWithThePointerPosition', async (page) => {
    await page.started();
    // As on the desktop: left 0, middle 1, right 2, back 7 and forward 8 (X's 8 and 9, one
    // lower); the wheel up is button 3, down 4, left 5 and right 6, each notch a press and a
    // release. Back and forward are tried in Chromium, whose protocol sends them as the page's
    // buttons 3 and 4: on X, Firefox gives the page nothing for them and WebKitGTK the left button.
    const buttons = [['left', 0, 10, 20], ['middle', 1, 123, 45], ['right', 2, 399, 0]];
    if (page.browser.engine === 'chromium')
        buttons.push(['back', 7, 50, 60], ['forward', 8, 70, 80]);
    for (const [button, glutButton, x, y] of buttons) {
        await page.click(button, x, y);
        await page.expectLines([mouseEchoLine(glutButton, 0, x, y), mouseEchoLine(glutButton, 1, x, y)], `the ${button} button`);
    }
    for (const [deltaX, deltaY, glutButton, x, y] of [[0, -120, 3, 0, 399], [0, 120, 4, 200, 200], [-120, 0, 5, 30, 300], [120, 0, 6, 300, 30]]) {
        await page.wheel(x, y, deltaX, deltaY);
        await page.expectLines([mouseEchoLine(glutButton, 0, x, y), mouseEchoLine(glutButton, 1, x, y)], `the wheel (${deltaX}, ${deltaY})`);
    }
    await page.expectNoFurtherOutput();
});

// A button pressed over the picture and released beyond it: the release still comes, where
// the pointer is, in the picture's own pixels (past 399), as X reports it to the window that
// had the press.
test('MouseEcho.AButtonReleasedBeyondThePictureIsEchoedWhereItWasReleased', async (page) => {
    await page.started();
    for (const [button, glutButton] of [['left', 0], ['middle', 1], ['right', 2]]) {
        await page.mouse('move', 390, 200);
        await page.mouse('press', 390, 200, button);
        await page.mouse('move', 500, 210);
        await page.mouse('release', 500, 210, button);
        await page.expectLines([mouseEchoLine(glutButton, 0, 390, 200), mouseEchoLine(glutButton, 1, 500, 210)], `the ${button} button`);
    }
    // A click on the page beyond the picture may take the keyboard from it: once the page has had
    // the release, the keyboard goes back to the picture for the marker key that ends the check.
    await page.actAndWaitForThePage(async () => {
        await page.mouse('move', 500, 210);
        await page.mouse('press', 500, 210, 'left');
        await page.mouse('release', 500, 210, 'left');
    }, 'mouseup');
    await page.focusThePicture();
    await page.expectNoFurtherOutput('a click beyond the picture');
});

test('MouseEcho.TheWheelIsEchoedButLeavesTheFigureAtRest', async (page) => {
    await page.started();
    for (const [deltaY, glutButton] of [[-120, 3], [120, 4]]) {
        await page.wheel(250, 150, 0, deltaY);
        await page.expectLines([mouseEchoLine(glutButton, 0, 250, 150), mouseEchoLine(glutButton, 1, 250, 150)], `the wheel (${deltaY})`);
    }
    const still = await page.waitUntilStill('after the wheel');
    checkEqual([], failedProbes(still, probeTable('default_frame_probes.txt')), 'the wheel set the figure moving');
    await page.expectNoFurtherOutput();
});

// ---- the keys ----

const keyGroups = new Map();
for (const [group, name, keysym, held, ...output] of readCaseTable('key_echo.txt')) {
    if (!keyGroups.has(group))
        keyGroups.set(group, []);
    keyGroups.get(group).push({ name, keysym, held: held === '-' ? [] : held.split(','), output });
}

// Keys that a browser takes for itself before the page sees them, whatever the page does:
// WebKit's MiniBrowser reloads on F5 (checked in Page.KeepsTheBrowsersOwnReactionsAwayFromTheCanvas),
// goes full screen on F11, and keeps F12's press (its web inspector's key): the page sees
// only the release.
const keptByTheBrowser = {
    webkit: { F5: 'it reloads the page', F11: 'it goes full screen', F12: 'the page sees only its release' },
};

for (const [group, presses] of keyGroups) {
    test(`KeyEcho.${group}`, async (page) => {
        await page.started();
        for (const press of presses) {
            const unknown = [press.keysym, ...press.held].find((keysym) => !page.browser.knowsKey(keysym));
            if (unknown) {
                skipped.push(`${press.name}: no browser key is known here for the X key ${unknown}`);
                continue;
            }
            const kept = (keptByTheBrowser[page.browser.engine] || {})[press.name];
            if (kept) {
                skipped.push(`${press.name}: ${page.browser.engine} keeps it for itself (${kept})`);
                continue;
            }
            await page.type(press.keysym, press.held);
            await page.expectLines(outputLines(press.output), `key ${press.name}`);
        }
        // Shift+Tab, the last of its group, takes the keyboard from the picture to the buttons:
        // once it has gone, it is given back for the marker key that ends the check.
        if (presses[presses.length - 1].name === 'Shift+Tab') {
            await page.waitUntil(() => page.evaluate(`document.activeElement !== document.getElementById('picture-keys')`), 'Shift+Tab to leave the picture');
            await page.focusThePicture();
        }
        await page.expectNoFurtherOutput();
    });
}

// A held key repeats as the X server repeats it, and each repeat is echoed, as on the desktop;
// a held modifier does not repeat. Real keys are needed: the DevTools protocol sends a
// Chromium no repeats of its own.
test('KeyEcho.AHeldKeyRepeatsAndAHeldModifierDoesNot', async (page) => {
    await page.started();
    // Repeats every 40 ms or so after a first wait of 660 ms; held until a dozen echoes have
    // come. The marker key, typed once a has been let go, comes after the last of them.
    await page.browser.holdUntil('a', () => page.waitUntil(async () => (await page.allLines()).length >= page.cursor + 12, 'a dozen echoes of a held'));
    const lines = await page.linesBeforeTheMarkersEcho('a held');
    check(lines.length >= 10, `only ${lines.length} lines while a was held`);
    checkEqual([], lines.filter((line) => line !== keyEchoLine(97)), 'lines other than a\'s echo while a was held');
    await page.browser.hold('Shift_L', 1500);
    await page.expectLines([specialEchoLine(112)], 'Shift held');
    await page.expectNoFurtherOutput('Shift repeated');
}, {}, ['firefox', 'webkit']);

// The same where the browser repeats a held modifier's press, as browsers on Windows do: here
// Chromium's protocol, each press after the first marked as a repeat. Each: the key and its lines.
test('KeyEcho.AModifierThatTheBrowserRepeatsIsEchoedOnceAndALetterEachTime', async (page) => {
    await page.started();
    for (const [keysym, lines] of [['Shift_L', [specialEchoLine(112)]], ['Control_R', [specialEchoLine(115)]], ['a', Array(4).fill(keyEchoLine(97))]]) {
        await page.browser.holdWithRepeats(keysym, 3);
        await page.expectLines(lines, `${keysym} held`);
    }
    await page.expectNoFurtherOutput();
}, {}, ['chromium']);

// ---- keys on real keyboard layouts ----

// Keys typed as a person types them on a Portuguese keyboard (tests/data/keyboard_layouts.txt),
// in a browser with a window on an X server with that layout. A dead key and then its letter
// come composed where the browser composes them, which it does only for an element that takes
// text, such as the page's element over the picture. Chromium and WebKitGTK compose in a bare X
// session; Firefox there gives the page the dead key as such (its key is Dead) and then the bare
// letter, so it is given only the keys of their own. A key pressed while the browser composes is
// its input method's: Shift held for the letter after a dead key gives the page no keydown, and
// so no line of its own, in either engine that composes.
const composesInABareXSession = { chromium: true, firefox: false, webkit: true };
test('KeyEcho.OnAPortugueseKeyboardADeadKeyAndItsLetterEchoOneComposedLetter', async (page) => {
    await page.started();
    for (const [, name, keys, output] of readCaseTable('keyboard_layouts.txt', '|').filter(([layout]) => layout === 'pt')) {
        const keysyms = keys.split(/\s+/);
        if (!composesInABareXSession[page.browser.engine] && keysyms.some((keysym) => keysym.startsWith('dead_'))) {
            skipped.push(`${name}: ${page.browser.engine} composes no dead key in a bare X session`);
            continue;
        }
        const expected = outputLines(output.split(/\s+/));
        for (const [at, keysym] of keysyms.entries()) {
            if (at > 0 && keysyms[at - 1].startsWith('dead_') && await page.browser.x.needsShift(keysym))
                expected.splice(expected.lastIndexOf(specialEchoLine(112)), 1);
            await page.type(keysym);
        }
        await page.expectLines(expected, name);
    }
    await page.expectNoFurtherOutput();
}, { layout: 'pt' });

// What a browser's input method hands the page, as Chromium's protocol gives it: a composition
// and the text it commits, or text inserted as a phone's keyboard sends it. Each character with
// a Latin-1 byte is typed as that byte; one without is not handed over, as on X. Each: what it
// is, the composition's steps, the text committed, and the bytes echoed.
const inputMethodTexts = [
    ['a dead key and its letter', ['´'], 'é', [0xe9]],
    ['a dead key and a capital', ['`'], 'À', [0xc0]],
    ['a dead key and a letter it does not take: both', ['´'], '´b', [0xb4, 0x62]],
    ['a composed letter beyond Latin-1', ['^'], 'ŝ', []],
    ['a word from a phone\'s keyboard', [], 'olá', [0x6f, 0x6c, 0xe1]],
    ['a letter beyond Latin-1 among others', [], 'a€ç', [0x61, 0xe7]],
];

test('KeyEcho.WhatAnInputMethodHandsThePageEchoesEachLatin1Letter', async (page) => {
    await page.started();
    for (const [what, steps, text, bytes] of inputMethodTexts) {
        await page.browser.inputMethod(steps, text);
        await page.expectLines(bytes.map(keyEchoLine), what);
    }
    await page.expectNoFurtherOutput();
}, {}, ['chromium']);

// AltGr as browsers on Windows report it: Ctrl and Alt, then the character with both held. On a
// Portuguese keyboard AltGr+8, +2, +9 and +7 are [, @, ] and {: each echoes as itself, after the
// two modifiers' own lines, and never as the control byte Ctrl would make of it (AltGr+8 would
// be ESC, and end the run).
test('KeyEcho.ACharacterWithCtrlAndAltHeldIsAltGrsAndEchoesAsItself', async (page) => {
    await page.started();
    for (const [character, digit] of [['[', 8], ['@', 2], [']', 9], ['{', 7]]) {
        await page.browser.typeDomKey({ key: character, code: `Digit${digit}`, keyCode: 48 + digit }, ['Control_L', 'Alt_R']);
        await page.expectLines([specialEchoLine(114), specialEchoLine(117), keyEchoLine(character.charCodeAt(0))], `AltGr+${digit}`);
    }
    checkEqual('', await page.statusText(), 'the page\'s word on the run');
    await page.type('a');
    await page.expectLines([keyEchoLine(97)], 'a key after them');
    await page.expectNoFurtherOutput();
}, {}, ['chromium']);

// ---- the end ----

test('Ending.EscEndsTheRunWithStatusOneWithoutAnEchoAndNothingMoreHappens', async (page) => {
    await page.started();
    await page.click('left', 200, 380);
    await page.expectLines([mouseEchoLine(0, 0, 200, 380), mouseEchoLine(0, 1, 200, 380)], 'the left button');
    await page.type('p');
    await page.expectLines([keyEchoLine(112)], 'p echoed');
    await page.waitUntilMoving('turning');
    await page.type('Escape');
    await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say the program ended');
    checkEqual('O programa terminou, com o estado 1.', await page.statusText(), 'the page\'s word on the end');
    checkEqual('restart', await page.evaluate('document.activeElement.id'), 'the focus after the end');
    const lines = await page.allLines();
    const after = lines.slice(page.cursor);
    check(after.every((line) => /^(###)?[0-9.]+$/.test(line)), `lines other than the trace after p: ${JSON.stringify(after)}`);
    page.cursor = lines.length;
    await page.waitUntilStill('after ESC');
    const last = await page.capture();
    await page.type('a');
    await page.click('middle', 100, 100);
    await page.expectNoFurtherOutput('nothing written after the end');
    await sleep(500);
    const later = await page.capture();
    const differing = [];
    for (let y = 0; y < 400; y += 7)
        for (let x = 0; x < 400; x += 7)
            if (!isNear(later.at(x, y), last.at(x, y)))
                differing.push(`(${x}, ${y})`);
    checkEqual([], differing, 'pixels drawn after the end');
    checkEqual([], page.errors, 'errors thrown in the page');
});

// ---- phones, touch and the page's buttons ----

const phone = (width) => ({ width, height: 844, mobile: true, touch: true });

// A phone's screen narrower than the picture and its margins: the page fits its width, the
// picture shrinks to it, square, and still draws its 400×400 pixels.
for (const width of [320, 390]) {
    test(`Phone.At${width}PxWideThePageFitsAndShowsTheWholePicture`, async (page) => {
        await page.started();
        const fit = await page.evaluate(`(() => { const box = document.getElementById('canvas').getBoundingClientRect();
            return { pageWidth: document.documentElement.scrollWidth, viewport: window.innerWidth,
                     left: box.left, right: box.right, width: box.width, height: box.height }; })()`);
        checkEqual(width, fit.viewport, 'the viewport');
        check(fit.pageWidth <= width, `the page is ${fit.pageWidth} px wide on a screen of ${width}: it scrolls sideways`);
        check(fit.left >= 0 && fit.right <= width, `the picture runs off the screen: ${JSON.stringify(fit)}`);
        check(fit.width < 400 && Math.abs(fit.width - fit.height) < 0.01, `the picture is not scaled down, square: ${JSON.stringify(fit)}`);
        checkEqual([400, 400], await page.evaluate(`(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; })()`), 'the canvas\'s own pixels');
        await page.evaluate('window.scrollTo(100, 0)');
        checkEqual(0, await page.evaluate('window.scrollX'), 'the page scrolled sideways');
        if (width === 390) {
            // The README's picture of the page on a phone.
            const height = await page.evaluate(`Math.ceil(document.getElementById('console').getBoundingClientRect().bottom + 8)`);
            writeFileSync('exemplo-web-phone.png', await page.browser.screenshot({ x: 0, y: 0, width, height: Math.min(height, 844) }));
        }
        await page.expectNoFurtherOutput();
    }, phone(width), ['chromium']);
}

test('Phone.ATapIsTheLeftButtonAtTheProgramsOwnPixelAndTurnsTheFigure', async (page) => {
    await page.started();
    // The corners and a point between: each is the program's pixel, 0 to 399, however small
    // the picture is shown. Three taps: turning, stopped, turning.
    for (const [x, y] of [[0, 0], [399, 399], [300, 100]]) {
        const point = await page.pagePointOf(x, y);
        await page.tap(point.x, point.y);
        await page.expectLines([mouseEchoLine(0, 0, x, y), mouseEchoLine(0, 1, x, y)], `a tap on the program's pixel (${x}, ${y})`);
    }
    await page.waitUntilMoving('turning about X after a tap');
    // A long press is the button held, and no menu; a double tap neither zooms nor scrolls.
    await page.evaluate(`window.menusShown = 0; document.addEventListener('contextmenu', (event) => { if (!event.defaultPrevented) ++window.menusShown; })`);
    const centre = await page.pagePointOf(200, 200);
    await page.tap(centre.x, centre.y, 1200);
    await page.expectLines([mouseEchoLine(0, 0, 200, 200), mouseEchoLine(0, 1, 200, 200)], 'a long press');
    await page.tap(centre.x, centre.y);
    await page.tap(centre.x, centre.y);
    await page.expectLines([mouseEchoLine(0, 0, 200, 200), mouseEchoLine(0, 1, 200, 200), mouseEchoLine(0, 0, 200, 200), mouseEchoLine(0, 1, 200, 200)], 'a double tap');
    checkEqual({ menus: 0, zoom: 1, scrollY: 0 }, await page.evaluate(`({ menus: window.menusShown, zoom: window.visualViewport.scale, scrollY: window.scrollY })`),
        'the browser\'s own reactions to a long press and a double tap');
    // The keys' element has the focus, and asks for no on-screen keyboard.
    checkEqual({ focused: 'picture-keys', inputMode: 'none' }, await page.evaluate(`({ focused: document.activeElement.id, inputMode: document.activeElement.inputMode })`),
        'the element a tap gives the focus');
    await page.expectNoFurtherOutput();
}, phone(390), ['chromium']);

// Touches beyond a single tap, on a phone's screen: the first finger down is the left button until
// it lifts, whatever other fingers do meanwhile, and a touch the browser takes over still lets
// the button go. Each: what it is, its steps (what the fingers do, each finger a program's pixel
// and an id) and the lines it must give.
const gestures = [
    ['a second finger lands and lifts while the first is down', [['start', [[100, 300, 1]]], ['start', [[300, 100, 2]]],
        ['end', [[300, 100, 2]]], ['end', [[100, 300, 1]]]], [[0, 100, 300], [1, 100, 300]]],
    ['the first finger lifts before the second', [['start', [[120, 80, 1]]], ['start', [[280, 320, 2]]],
        ['end', [[120, 80, 1]]], ['end', [[280, 320, 2]]]], [[0, 120, 80], [1, 120, 80]]],
    ['a finger moves and lifts where it went', [['start', [[50, 60, 1]]], ['move', [[250, 260, 1]]], ['end', [[250, 260, 1]]]],
        [[0, 50, 60], [1, 250, 260]]],
    ['two fingers land at once, spread apart and lift', [['start', [[180, 180, 1], [220, 220, 2]]],
        ['move', [[80, 80, 1], [320, 320, 2]]], ['end', [[80, 80, 1], [320, 320, 2]]]], [[0, 180, 180], [1, 80, 80]]],
    ['the browser takes the touch over', [['start', [[200, 350, 1]]], ['cancel', []]], [[0, 200, 350], [1, 200, 350]]],
];

test('Phone.TheFirstFingerIsTheLeftButtonUntilItLiftsOrTheBrowserTakesItOver', async (page) => {
    await page.started();
    for (const [what, steps, lines] of gestures) {
        for (const [kind, fingers] of steps) {
            const points = [];
            for (const [x, y, id] of fingers)
                points.push({ ...await page.pagePointOf(x, y), id });
            await page.browser.touches(kind, points);
        }
        await page.expectLines(lines.map(([state, x, y]) => mouseEchoLine(0, state, x, y)), what);
    }
    checkEqual({ zoom: 1, scrollX: 0, scrollY: 0 }, await page.evaluate(`({ zoom: window.visualViewport.scale, scrollX: window.scrollX, scrollY: window.scrollY })`),
        'the browser\'s own reactions to two fingers');
    await page.expectNoFurtherOutput();
}, phone(390), ['chromium']);

// Every control, pressed on its button: the lines of its key or mouse button, and its effect.
// On a wide screen, so that the picture is at 1:1 for the probes; tapped where the browser
// takes touch, clicked elsewhere.
test('Buttons.EachTappedGivesTheLinesAndTheEffectOfItsKeyOrMouseButton', async (page) => {
    await page.started();
    // Every button of the table is pressed below: a new one needs its effect checked here.
    const pressed = new Set();
    const pressButton = page.pressButton.bind(page);
    page.pressButton = (text) => { pressed.add(text); return pressButton(text); };
    const centreClick = (button) => [mouseEchoLine(button, 0, 200, 200), mouseEchoLine(button, 1, 200, 200)];
    for (const [text, lines, probes] of [
        [buttonText('special', 3), [specialEchoLine(3)], 'outline_probes.txt'],
        [buttonText('special', 4), [specialEchoLine(4)], 'point_probes.txt'],
        [buttonText('special', 2), [specialEchoLine(2)], 'default_frame_probes.txt'],
    ]) {
        await page.pressButton(text);
        await page.expectLines(lines, `the ${text} button`);
        await page.waitForProbes(probeTable(probes), `the ${text} button's frame`);
    }
    for (const [text, byte, size] of [[buttonText('key', 43), 43, Math.fround(1 + 0.1)], [buttonText('key', 45), 45, Math.fround(Math.fround(1 + 0.1) - 0.1)]]) {
        await page.pressButton(text);
        await page.expectLines([keyEchoLine(byte)], `the ${text} button`);
        await page.waitForProbes(sizeProbes(size), `the cube's size after the ${text} button`);
    }
    // After a button, keys typed still reach the program.
    await page.type('a');
    await page.expectLines([keyEchoLine(97)], 'a key typed after a button');
    await page.pressButton(buttonText('key', 104));
    await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help button');
    await page.pressButton(buttonText('key', 112));
    await page.expectLines([keyEchoLine(112)], 'the small cubes\' button');
    checkEqual(tracePath(3), await page.takeLines(3), 'the trace after the small cubes\' button');
    for (const [button, what] of [[1, 'about Y'], [2, 'switched to Z'], [0, 'switched to X']]) {
        const text = buttonText('button', button);
        await page.pressButton(text);
        let lines = [];
        while (lines.filter((line) => !/^(###)?[0-9.]+$/.test(line)).length < 2)
            lines = lines.concat(await page.takeLines(1));
        checkEqual(centreClick(button), lines.filter((line) => !/^(###)?[0-9.]+$/.test(line)), `the ${text} button`);
        await page.waitUntilMoving(what);
    }
    await page.pressButton(buttonText('key', 105));
    let lines = [];
    while (lines[lines.length - 1] !== keyEchoLine(105))
        lines = lines.concat(await page.takeLines(1));
    checkEqual([keyEchoLine(105)], lines.filter((line) => !/^(###)?[0-9.]+$/.test(line)), 'the reset button');
    const still = await page.waitUntilStill('after the reset button');
    checkEqual([], failedProbes(still, probeTable('default_frame_probes.txt')), 'the first frame after the reset button');
    await page.expectNoFurtherOutput();
    await page.pressButton(buttonText('key', 27));
    await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say the program ended');
    checkEqual('O programa terminou, com o estado 1.', await page.statusText(), 'the quit button');
    checkEqual([], (await page.pageButtons()).filter((b) => !b.disabled).map((b) => b.text), 'buttons still enabled after the end');
    await page.expectNoFurtherOutput('nothing written after the end');
    checkEqual([], tableButtons.map((b) => b.pt).filter((text) => !pressed.has(text)), 'buttons of docs/controls.md this case never pressed');
}, { touch: true });

test('Buttons.EachIsFingerSizedNamedInPortugueseAndReachedWithTab', async (page) => {
    await page.started();
    const buttons = await page.pageButtons();
    checkEqual(tableButtons.map((b) => b.pt), buttons.map((b) => b.text), 'the buttons, as docs/controls.md gives them');
    for (const b of buttons) {
        check(b.width >= 44 && b.height >= 44, `the ${b.text} button is ${b.width}×${b.height} px, too small for a finger`);
        check(b.name && b.name.startsWith(b.text) && b.name.length > b.text.length + 2, `the ${b.text} button's accessible name: ${b.name}`);
    }
    const canvas = await page.canvasBox();
    check(buttons.every((b) => b.y >= canvas.y + canvas.height), 'a button is not beneath the picture');
    // From the first button, Tab goes through them all in order, and Shift+Tab back. A key
    // sent as an X event may arrive after the question that follows it: each Tab is waited for.
    const focusedText = () => page.evaluate('document.activeElement.textContent');
    const moveFocus = async (held) => {
        const before = await page.evaluate('window.exemploFocusMoves = (window.exemploFocusMoves || 0) + 1');
        await page.evaluate(`document.activeElement.addEventListener('blur', () => { window.exemploFocusMoved = ${before}; }, { once: true })`);
        await page.type('Tab', held);
        await page.waitUntil(() => page.evaluate(`window.exemploFocusMoved === ${before}`), 'the focus to move');
        return focusedText();
    };
    await page.evaluate(`document.querySelector('#buttons button').focus()`);
    const focused = [await focusedText()];
    for (let i = 1; i < buttons.length; ++i)
        focused.push(await moveFocus([]));
    checkEqual(buttons.map((b) => b.text), focused, 'the buttons in the order of Tab');
    // Back to the help button, wherever the table puts it.
    const help = buttonText('key', 104);
    for (let i = buttons.length - 1; buttons[i].text !== help; --i)
        await moveFocus(['Shift_L']);
    checkEqual(help, await focusedText(), 'the help button, reached with Shift+Tab from the last');
    // A button pressed from the keyboard gives its lines and keeps the focus, for the next Tab.
    await page.type('Return');
    await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help button, pressed with Enter');
    checkEqual(help, await page.evaluate('document.activeElement.textContent'), 'the focus after Enter on a button');
    // Tab itself is the program's, on the picture; Shift+Tab leaves it, with only Shift's echo.
    await page.evaluate(`document.getElementById('picture-keys').focus()`);
    await page.type('Tab', ['Shift_L']);
    await page.expectLines([specialEchoLine(112)], 'Shift+Tab');
    await page.waitUntil(() => page.evaluate(`document.activeElement !== document.getElementById('picture-keys')`), 'Shift+Tab to leave the picture');
    // The keyboard back on the picture, for the marker key that ends the check.
    await page.focusThePicture();
    await page.expectNoFurtherOutput();
});

// ---- the console ----

// Lines written straight through the page's console, as the program's output reaches it.
const writeNumbered = (from, count) => (page) => page.evaluate(`(() => { for (let i = ${from}; i < ${from + count}; ++i) Module.print('linha ' + i); })()`);
const nextFrames = (page) => page.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
const elementCount = (page) => page.evaluate(`document.getElementsByTagName('*').length`);
const atTheEnd = (page) => page.evaluate(`(() => { const c = document.getElementById('console');
    return c.scrollTop + c.clientHeight >= c.scrollHeight - 2; })()`);
// The line at the top of the console's view.
const topLine = (page) => page.evaluate(`(() => {
    const box = document.getElementById('console').getBoundingClientRect();
    const x = box.left + 12, y = box.top + 12;
    let node, offset;
    if (document.caretRangeFromPoint) {
        const range = document.caretRangeFromPoint(x, y);
        node = range.startContainer; offset = range.startOffset;
    } else {
        const position = document.caretPositionFromPoint(x, y);
        node = position.offsetNode; offset = position.offset;
    }
    const text = node.data || '';
    const start = text.lastIndexOf('\\n', offset - 1) + 1;
    return text.slice(start, text.indexOf('\\n', start));
})()`);

// The main thread's share of busy time over a span, and the trace lines written in it.
async function busyShare(page, span = 3000) {
    await page.browser.send('Performance.enable');
    const taskSeconds = async () => (await page.browser.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const written = async () => (await page.allLines()).length + await page.linesLetGo();
    const [busyBefore, linesBefore, start] = [await taskSeconds(), await written(), Date.now()];
    await sleep(span);
    const [busyAfter, linesAfter, end] = [await taskSeconds(), await written(), Date.now()];
    return { share: (busyAfter - busyBefore) / ((end - start) / 1000), lines: linesAfter - linesBefore, seconds: (end - start) / 1000 };
}

test('Console.AHundredThousandLinesKeepTheLastTenThousandAtTheSameCost', async (page) => {
    await page.started();
    const help = expectedHelpLines();
    const perPress = help.length + 1;
    const presses = Math.ceil(100000 / perPress);
    await page.type('p');
    await page.expectLines([keyEchoLine(112)], 'p echoed');
    // The busy share is Chromium's to tell (its DevTools metrics); every engine keeps the bound.
    const measured = page.browser.engine === 'chromium';
    await page.takeLines(3);
    const fresh = measured ? await busyShare(page) : null;
    const elementsFresh = await elementCount(page);
    await page.type('p');
    let written = 0;
    await page.waitUntil(async () => {
        const all = await page.allLines();
        return all[all.length - 1] === keyEchoLine(112) && (written = all.length);
    }, 'the trace to stop');
    // The program's own output: h pressed many times over, a frame now and then between; a
    // thousand presses a call, so that no call nears a driver's time-out on a busy machine.
    for (let first = 0; first < presses; first += 1000) {
        await page.evaluate(`(async () => {
            const keys = document.getElementById('picture-keys');
            for (let press = 0; press < ${Math.min(1000, presses - first)}; ++press) {
                keys.dispatchEvent(new KeyboardEvent('keydown', { key: 'h', code: 'KeyH', bubbles: true, cancelable: true }));
                if (press % 50 === 49)
                    await new Promise((done) => requestAnimationFrame(done));
            }
        })()`);
    }
    written += presses * perPress;
    await nextFrames(page);
    const shown = await page.allLines();
    const letGo = await page.linesLetGo();
    checkEqual(written, shown.length + letGo, 'the lines shown and the lines let go, against the lines written');
    check(shown.length >= 10000 && shown.length <= 10100, `the console keeps ${shown.length} lines`);
    const cycle = [...help, keyEchoLine(104)];
    const expectedTail = shown.map((line, i) => cycle[(((cycle.length - shown.length + i) % cycle.length) + cycle.length) % cycle.length]);
    const wrong = shown.findIndex((line, i) => line !== expectedTail[i]);
    check(wrong < 0, `line ${wrong} of those shown is ${JSON.stringify(shown[wrong])}, not ${JSON.stringify(expectedTail[wrong])}`);
    check(await atTheEnd(page), 'the newest line is not in view');
    check((await page.statusText()) === '' && /\b\d+\b/.test(await page.evaluate(`document.getElementById('scrollback').textContent`)),
        'the page does not say how many lines were let go');
    const elementsAfter = await elementCount(page);
    check(elementsAfter < elementsFresh + 150, `the page holds ${elementsAfter} elements after ${written} lines, ${elementsFresh} when fresh`);
    await page.type('p');
    await page.waitUntil(async () => (await page.allLines()).includes(keyEchoLine(112)), 'p echoed again');
    if (!measured)
        return;
    const after = await busyShare(page);
    note(`main thread busy while the cubes slide: ${(100 * fresh.share).toFixed(1)}% fresh, ${(100 * after.share).toFixed(1)}% after ${written} lines; ` +
        `trace lines: ${fresh.lines} and ${after.lines} in ${fresh.seconds.toFixed(1)} and ${after.seconds.toFixed(1)} s; elements: ${elementsFresh} and ${elementsAfter}`);
});

test('Console.LinesWrittenWithNoFrameBetweenStayWithinTheBoundAndAllShowAfter', async (page) => {
    await page.started();
    // As while the tab is hidden: no frame comes, and 30,000 lines arrive.
    await writeNumbered(0, 30000)(page);
    await nextFrames(page);
    const shown = await page.allLines();
    const letGo = await page.linesLetGo();
    checkEqual(expectedHelpLines().length + 30000, shown.length + letGo, 'the lines shown and let go, against the lines written');
    check(shown.length >= 10000 && shown.length <= 10100, `the console keeps ${shown.length} lines`);
    checkEqual(shown.map((line, i) => `linha ${30000 - shown.length + i}`), shown, 'the lines shown');
    check(await atTheEnd(page), 'the newest line is not in view');
    // What the page says of them follows its language.
    const said = () => page.evaluate(`document.getElementById('scrollback').textContent`);
    check(/^A consola guarda só as 10000 linhas mais recentes.* as \d+ anteriores/.test(await said()), `the page's word on the lines let go: ${await said()}`);
    await page.switchLanguage();
    check(/^The console keeps only the most recent 10000 lines .* the \d+ before them/.test(await said()), `the same in English: ${await said()}`);
});

test('Console.AReaderScrolledUpStaysOnTheSameLinesAsNewOnesComeAndOldOnesGo', async (page) => {
    await page.started();
    await writeNumbered(0, 3000)(page);
    await nextFrames(page);
    // To about the 2,500th line, and the lines keep coming.
    await page.evaluate(`(() => { const c = document.getElementById('console'); c.scrollTop = c.scrollHeight * 2500 / 3013; })()`);
    await nextFrames(page);
    const reading = await topLine(page);
    check(/^linha 2[45]\d\d$/.test(reading), `the line in view: ${reading}`);
    await writeNumbered(3000, 300)(page);
    await nextFrames(page);
    checkEqual(reading, await topLine(page), 'the line in view after 300 more');
    await writeNumbered(3300, 9000)(page);
    await nextFrames(page);
    check((await page.linesLetGo()) > 0, 'no lines were let go');
    checkEqual(reading, await topLine(page), 'the line in view after the oldest lines went');
    check(!await atTheEnd(page), 'the reader was taken to the end');
    // Back at the end, the newest line stays in view.
    await page.evaluate(`(() => { const c = document.getElementById('console'); c.scrollTop = c.scrollHeight; })()`);
    await writeNumbered(12300, 50)(page);
    await nextFrames(page);
    check(await atTheEnd(page), 'the newest line is not in view');
    checkEqual('linha 12349', (await page.allLines()).pop(), 'the newest line');
});

// ---- the WebGL context lost ----

test('Page.SaysPlainlyWhenTheWebGLContextIsLostStopsThereAndStartsAgain', async (page) => {
    await page.started();
    await page.type('p');
    await page.expectLines([keyEchoLine(112)], 'p echoed');
    await page.takeLines(3);
    // The frames the program draws, counted at the context: none can be seen once it is lost.
    await page.evaluate(`(() => { const canvas = document.getElementById('canvas');
        const gl = canvas.getContext('webgl') || canvas.getContext('webgl2');
        const clear = gl.clear;
        window.exemploFrames = 0;
        gl.clear = function (...rest) { ++window.exemploFrames; return clear.apply(this, rest); };
        gl.getExtension('WEBGL_lose_context').loseContext(); })()`);
    await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say the context was lost');
    const said = await page.statusText();
    check(/contexto WebGL/.test(said) && /parou/.test(said) && /Recomeçar/.test(said), `the page's word on the lost context: ${said}`);
    checkEqual(false, await page.evaluate(`document.getElementById('restart').hidden`), 'the restart button shown');
    const lines = await page.allLines();
    check(lines.slice(page.cursor).every((line) => /^(###)?[0-9.]+$/.test(line)), 'lines other than the trace');
    page.cursor = lines.length;
    await page.type('a');
    await page.expectNoFurtherOutput('the trace, or an echo, after the context was lost');
    const frames = await page.evaluate('window.exemploFrames');
    await sleep(1000);
    checkEqual(frames, await page.evaluate('window.exemploFrames'), 'frames drawn a second later');
    checkEqual(lines.length, (await page.allLines()).length, 'lines written a second later');
    checkEqual(said, await page.statusText(), 'the page\'s word a second later');
    checkEqual([], page.errors, 'errors thrown in the page');
    // Starting again: the page anew, the help and the first frame.
    await page.evaluate(`window.exemploMark = 1; document.getElementById('restart').click()`);
    await page.waitUntil(() => page.evaluate(`window.exemploMark === undefined && document.getElementById('console-lines') !== null`).catch(() => false), 'the page anew');
    page.cursor = 0;
    page.box = null;
    await page.started();
});

// ---- the page's Content-Security-Policy ----

// What the browser's console says the policy refused, where the engine's protocol shows it.
function policyViolations(page) {
    return (page.browser.consoleErrors || []).filter((line) => /Content.Security.Policy/i.test(line));
}

// Where the engine's protocol shows the console, waits for the browser to report `count` of the
// policy's refusals that a case provoked, then forgets them, and what else the console said
// meanwhile (a file the case asked for that is not there), as the case's own.
async function forgetTheCasesOwnRefusals(page, count) {
    if (!page.browser.consoleErrors)
        return;
    await page.waitUntil(() => policyViolations(page).length >= count, 'the browser to report what the policy refused');
    page.browser.consoleErrors.length = 0;
    page.errors.splice(0, page.errors.length, ...page.errors.filter((line) => !/Content.Security.Policy/i.test(line)));
}

// Code the policy must refuse: a string run as code, a script written into the page, and a
// handler written as an attribute. Each sets a mark where it runs. Tried from a timer of the
// page's own: the drivers' protocols run their own code past the policy.
const refusedByThePolicy = `new Promise((done) => setTimeout(() => {
    const ran = [];
    try {
        eval('window.exemploRan = true');
        ran.push('eval');
    } catch {
        // Refused.
    }
    const script = document.createElement('script');
    script.textContent = 'window.exemploInline = true';
    document.body.appendChild(script);
    if (window.exemploInline)
        ran.push('an inline script');
    const image = document.createElement('img');
    image.setAttribute('onerror', 'window.exemploHandler = true');
    image.src = 'no-such-image.png';
    document.body.appendChild(image);
    setTimeout(() => done(window.exemploHandler ? [...ran, 'a handler attribute'] : ran), 200);
}, 0))`;

for (const [where, screen] of [['Served', {}], ['FromDisk', { fromDisk: true }]]) {
    test(`Policy.HoldsTheWholeRun${where}AndRefusesCodeWrittenIntoThePage`, async (page) => {
        await page.started();
        await page.type('p');
        await page.expectLines([keyEchoLine(112)], 'p echoed');
        await page.takeLines(3);
        await page.type('F3');
        await page.waitUntil(async () => (await page.allLines()).slice(page.cursor).includes(specialEchoLine(3)), 'F3 echoed');
        checkEqual([], await page.evaluate(refusedByThePolicy), 'code the policy let run');
        // Chromium says nothing of eval refused from disk; the image asked for is not there.
        await forgetTheCasesOwnRefusals(page, 2);
        if (where === 'Served') {
            const policy = (await page.evaluate(`document.querySelector('meta[http-equiv="Content-Security-Policy"]').content`));
            for (const file of ['', 'page.js', 'exemplo.js', 'service-worker.js']) {
                const answer = await fetch(new URL(file, page.url));
                checkEqual(policy, answer.headers.get('content-security-policy'), `the policy the server sends with /${file}`);
            }
        }
    }, screen);
}

// ---- the GL layer's errors ----

// WebGL given a fragment shader it cannot build, as a driver might refuse one.
const breakTheFragmentShader = `(() => {
    const shaderSource = WebGLRenderingContext.prototype.shaderSource;
    WebGLRenderingContext.prototype.shaderSource = function (shader, source) {
        return shaderSource.call(this, shader, source.replace('gl_FragColor', 'no_such_output'));
    };
})();`;

test('Layer.AShaderThatDoesNotBuildIsSaidOnceAndTheRunGoesOn', async (page) => {
    await page.expectLines(expectedHelpLines(), 'the help at start');
    // The program goes on without a picture: its keys echoed and handled, its clock ticking and
    // each tick's frame drawing again, in other modes too.
    for (const [keysym, echo] of [['F3', specialEchoLine(3)], ['minus', keyEchoLine(45)], ['F4', specialEchoLine(4)]]) {
        await page.type(keysym);
        await page.expectLines([echo], `${keysym} echoed`);
        await page.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))');
    }
    const said = page.browser.consoleErrors.filter((line) => line.startsWith('Exemplo\'s GL layer: '));
    checkEqual(2, said.length, `what the layer said: ${JSON.stringify(said)}`);
    check(/^Exemplo's GL layer: a shader did not build: nothing is drawn\. .*no_such_output/s.test(said[0]), `the shader's error: ${said[0]}`);
    check(/^Exemplo's GL layer: the shader program did not link: nothing is drawn\./.test(said[1]), `the program's error: ${said[1]}`);
    const frame = await page.capture();
    for (let y = 0; y < frame.height; ++y)
        for (let x = 0; x < frame.width; ++x)
            check(frame.at(x, y).every((channel) => channel === 0), `the canvas is not black at ${x}, ${y}`);
    checkEqual([], page.errors, 'errors thrown in the page');
}, { beforeLoad: breakTheFragmentShader }, ['chromium', 'firefox']);

// ---- running one ----

// Runs one case, saying how it went through `say` (a stream's name, then a line); gives back
// its exit status. `browsers`, where given, lends a browser kept from an earlier case.
async function run(engine, name, say, browsers = null) {
    const found = cases.get(name);
    if (!found || !found.only.includes(engine)) {
        say('error', `no case named ${name} for ${engine}`);
        return 2;
    }
    skipped.length = 0;
    note = (line) => say('out', line);
    let page = null;
    let status = 0;
    try {
        page = await ExemploPage.open(engine, found.screen, browsers);
        await found.body(page);
        const thrown = page.errors.filter((e) => !/ExitStatus/.test(e));
        checkEqual([], thrown, 'errors thrown in the page');
        checkEqual([], policyViolations(page), 'what the page\'s policy refused, in the browser\'s console');
    } catch (error) {
        status = 1;
        say('error', error instanceof Failure ? `FAILED: ${error.message}` : error.stack);
        try {
            const file = `${engine}.${name}.png`;
            writeFileSync(file, await withTimeout(page.browser.screenshot({ x: 0, y: 0, width: 800, height: 900 }), 'a screenshot', 10000));
            say('error', `The page as it was: ${process.cwd()}/${file}`);
        } catch {
            // The browser is gone too.
        }
    } finally {
        await page?.close();
    }
    for (const reason of skipped)
        say('out', `skipped: ${reason}`);
    if (status === 0)
        say('out', `passed: ${engine} ${name}`);
    return status;
}

const sayHere = (stream, line) => (stream === 'error' ? console.error(line) : console.log(line));

const [first, second] = process.argv.slice(2);
if (first === '--list') {
    console.log([...cases].filter(([, found]) => found.only.includes(second)).map(([name]) => name).join('\n'));
} else if (first === '--start') {
    process.exitCode = await startCaseService(second, fileURLToPath(import.meta.url));
} else if (first === '--stop') {
    process.exitCode = await stopCaseService(second);
} else if (first === '--serve') {
    // One browser kept from case to case; after a case that failed, a new one.
    const browsers = new BrowserKeeper();
    await serveCases(second, async (name, say) => {
        const caseNumber = browsers.caseStarted();
        const status = await run(second, name, say, browsers);
        if (status !== 0)
            await browsers.closeAfter(caseNumber);
        return status;
    }, browsers);
} else {
    process.exitCode = await runByService(first, second, sayHere) ?? await run(first, second, sayHere);
}
