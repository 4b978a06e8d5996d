// Installed from the browser and visits without a network: the manifest and the app (Chromium),
// and the service worker's cache in every engine: kept once, refused for a site that is not one
// build, replaced by a new build's, and never asked for from disk.
import { cpSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { spawnSync } from 'node:child_process';

import { serveSite } from '../../../scripts/serve-site.mjs';
import { check, checkEqual } from '../core.mjs';
import { engines, expectedHelpLines, keyEchoLine } from '../expected.mjs';
import { forgetTheCasesOwnRefusals, test } from '../runner.mjs';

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
    const sources = join(dirname(fileURLToPath(import.meta.url)), '..', '..', '..', 'src', 'web');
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
}, { installable: true, fresh: true }, ['chromium']);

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
}, { installable: true, fresh: true }, ['chromium']);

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
}, { fresh: true }, workerEngines);

// The page's worker for the site at `url`, asked for and followed to its end: thrown away, with
// no cache left, while the page runs from the network.
async function expectNoCacheFrom(page, url, what) {
    await page.visit(url);
    await page.started();
    await page.evaluate(`navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' }).then((registration) => {
        const worker = registration.installing || registration.waiting || registration.active;
        const seen = () => { if (worker.state === 'redundant' || worker.state === 'activated') window.exemploWorkerEnd = worker.state; };
        worker.addEventListener('statechange', seen);
        seen();
    }, (error) => { window.exemploWorkerEnd = String(error); })`);
    checkEqual('redundant', await page.waitUntil(() => page.evaluate('window.exemploWorkerEnd'), 'the service worker\'s install to end'),
        `the service worker of ${what}`);
    checkEqual({}, await keptCaches(page), `the caches of ${what}`);
    await page.type('h');
    await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], `the help from ${what}`);
}

// A server without one of the site's files: no cache is made, and the page still runs from the
// network.
test('Offline.ASiteMissingAFileGetsNoCacheAndStillRuns', async (page) => {
    await withACopyOfTheSite(async (folder, url) => {
        rmSync(join(folder, 'icons', 'exemplo-512.png'));
        await expectNoCacheFrom(page, url, 'a site missing a file');
    });
}, { fresh: true }, workerEngines);

// A server between two builds, holding a file of another build than its worker's: no cache is
// made of the mixture, and the page still runs from the network.
test('Offline.ASiteHoldingAFileOfAnotherBuildGetsNoCacheAndStillRuns', async (page) => {
    await withACopyOfTheSite(async (folder, url) => {
        const program = join(folder, 'exemplo.js');
        writeFileSync(program, readFileSync(program, 'utf8') + '\n// another build\n');
        await expectNoCacheFrom(page, url, 'a site holding a file of another build');
    });
}, { fresh: true }, workerEngines);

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
}, { fresh: true }, workerEngines);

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
