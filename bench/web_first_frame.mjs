// The web build's figures for the benchmark report, for sites side by side, the first being
// the baseline the others are weighed against (the bare GLUT page): the program's files
// gzipped at level 9 (as a static host sends them) and their ratio to the baseline's, the
// JavaScript's raw size, and for each load the time from navigation to the first frame and
// the long tasks (over 50 ms) until then, each in a fresh headless Chromium and then again
// and again in one. The loads take turns between the sites, so that each sees the same load
// on the machine.
//   node bench/web_first_frame.mjs LOADS NAME=SITE...     prints a Markdown table
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { Browser } from '../tests/web/chromium.mjs';
import { serveSite } from '../scripts/serve-site.mjs';

const [loadsArgument, ...siteArguments] = process.argv.slice(2);
const loads = Number(loadsArgument);
const sites = siteArguments.map((argument) => {
    const [name, ...path] = argument.split('=');
    return { name, folder: path.join('=') };
});
if (!(loads > 0) || sites.length === 0 || sites.some((site) => !site.name || !site.folder)) {
    console.error('usage: web_first_frame.mjs LOADS NAME=SITE...');
    process.exit(2);
}

// The program is exemplo.js, with exemplo.wasm beside it unless the build put it inside.
const programFiles = ['exemplo.js', 'exemplo.wasm'];

function sizesOf(folder) {
    const files = ['index.html', ...programFiles].filter((file) => existsSync(join(folder, file))).map((file) => {
        const bytes = readFileSync(join(folder, file));
        return { file, raw: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
    });
    const program = files.filter((f) => programFiles.includes(f.file));
    const sum = (list) => list.reduce((total, f) => total + f.gzipped, 0);
    return { files, program, programGzipped: sum(program), siteGzipped: sum(files), jsRaw: files.find((f) => f.file === 'exemplo.js').raw };
}

// The first frame: the end of the task that made the page's first WebGL clear or draw call,
// in ms from the navigation's start (performance.now()'s origin). The long tasks are those
// Chromium reports from the start of the page.
const watchFirstFrame = `(() => {
    window.exemploLongTasks = [];
    new PerformanceObserver((list) => {
        for (const task of list.getEntries())
            window.exemploLongTasks.push({ start: task.startTime, duration: task.duration });
    }).observe({ type: 'longtask', buffered: true });
    const proto = WebGLRenderingContext.prototype;
    for (const name of ['clear', 'drawArrays', 'drawElements']) {
        const call = proto[name];
        proto[name] = function (...args) {
            if (window.exemploFirstFrame === undefined && !window.exemploDrawing) {
                window.exemploDrawing = true;
                setTimeout(() => { window.exemploFirstFrame = performance.now(); }, 0);
            }
            return call.apply(this, args);
        };
    }
})();`;

// One load of the page in a browser whose watch is set: the first frame, the program's own
// part of it, and the long tasks until then.
async function measureLoad(browser, url) {
    await browser.send('Page.navigate', { url });
    const end = Date.now() + 60000;
    let time;
    while ((time = await browser.evaluate('window.exemploFirstFrame').catch(() => undefined)) === undefined || time === null) {
        if (Date.now() > end) {
            const page = await browser.evaluate(`[document.getElementById('status').textContent,
                document.querySelectorAll('#console div').length, String(window.exemploDrawing)].join(' | ')`);
            throw new Error(`no frame drawn in 60 s (status | console lines | drawing: ${page}); Chromium wrote:\n${browser.stderr.slice(-4000)}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 10));
    }
    // A long task is reported once it has ended; the one that drew the frame has by now.
    const tasks = await browser.evaluate(`window.exemploLongTasks.filter((task) => task.start < ${time})`);
    // The program's own part: from its script received to the frame; before it, the page
    // (whose check for WebGL starts the browser's WebGL, a large part of the whole).
    const received = await browser.evaluate(`performance.getEntriesByType('resource').find((entry) => /\\/exemplo\\.js$/.test(entry.name)).responseEnd`);
    return {
        firstFrame: time, fromScript: time - received, longTasks: tasks.length,
        longTaskMs: tasks.reduce((total, task) => total + task.duration, 0),
    };
}

async function watchedBrowser() {
    const browser = await Browser.launch();
    await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: watchFirstFrame });
    return browser;
}

for (const site of sites) {
    site.sizes = sizesOf(site.folder);
    site.served = await serveSite(site.folder);
    site.fresh = [];
    site.warm = [];
}
// A visitor's first load: a fresh browser each time, which starts its WebGL for the page.
for (let load = 0; load < loads; ++load) {
    for (const site of sites) {
        const browser = await watchedBrowser();
        try {
            site.fresh.push(await measureLoad(browser, site.served.url));
        } finally {
            await browser.close();
        }
    }
}
// The page loaded again and again in one browser whose WebGL is already up: what is left is
// mostly the page's and the program's own, and the machine's load spreads it less.
const browser = await watchedBrowser();
try {
    for (let load = 0; load <= loads; ++load) {
        for (const site of sites) {
            const figures = await measureLoad(browser, `${site.served.url}?load=${load}`);
            // The first round warms the browser up.
            if (load > 0)
                site.warm.push(figures);
        }
    }
} finally {
    await browser.close();
}
for (const site of sites)
    site.served.server.close();

function spread(values, digits) {
    const sorted = [...values].sort((a, b) => a - b);
    const n = sorted.length;
    const median = n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    return `${median.toFixed(digits)} [${sorted[0].toFixed(digits)}–${sorted[n - 1].toFixed(digits)}]`;
}

const kib = (bytes) => (bytes / 1024).toFixed(1);
const baseline = sites[0].sizes.programGzipped;
const row = (figure, cell) => console.log(`| ${figure} | ${sites.map(cell).join(' | ')} |`);
console.log(`| Figure | ${sites.map((site) => site.name).join(' | ')} |`);
console.log(`|---|${sites.map(() => '---').join('|')}|`);
row('The program gzipped, KiB', (s) => `${kib(s.sizes.programGzipped)} (${s.sizes.program.map((f) => `${f.file} ${kib(f.gzipped)}`).join(' + ')})`);
row(`The program gzipped, against the ${sites[0].name[0].toLowerCase() + sites[0].name.slice(1)}'s`, (s) => `${(s.sizes.programGzipped / baseline).toFixed(2)}×`);
row('exemplo.js raw, KiB', (s) => kib(s.sizes.jsRaw));
row('The whole site gzipped, with index.html, KiB', (s) => kib(s.sizes.siteGzipped));
for (const [kind, title] of [['fresh', `a fresh browser, median of ${loads} [smallest–largest]`],
    ['warm', `loaded again in one browser, median of ${loads} [smallest–largest]`]]) {
    row(`Navigation to first frame, ms, ${title}`, (s) => spread(s[kind].map((l) => l.firstFrame), 0));
    row('From exemplo.js received to the first frame, ms', (s) => spread(s[kind].map((l) => l.fromScript), 0));
    row('Long tasks until the first frame, count', (s) => spread(s[kind].map((l) => l.longTasks), 0));
    row('Long tasks until the first frame, ms in all', (s) => spread(s[kind].map((l) => l.longTaskMs), 0));
}
