// The web build's figures for the benchmark report, for sites side by side, the first being
// the baseline the others are weighed against (the bare GLUT page): the program's files
// gzipped at level 9 and their ratio to the baseline's, the JavaScript's raw size, the bytes
// transferred from the project's server (compressed as Chromium asks, and as a client that
// asks for no compression gets them), and for each load the time from navigation to the first
// frame and the long tasks (over 50 ms) at load, each in a fresh headless Chromium and then
// again and again in one. The loads take turns between the sites, so that each sees the same
// load on the machine.
//   node bench/web_first_frame.mjs LOADS NAME=SITE...     prints a Markdown table
import { existsSync, readFileSync } from 'node:fs';
import { request } from 'node:http';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { sleep } from '../tests/web/core.mjs';
import { Browser } from '../tests/web/drivers/chromium.mjs';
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
// After the first frame the icon still comes, and a long task may still be ending.
const settleMs = 1000;

function sizesOf(folder) {
    const files = ['index.html', 'page.js', 'page.css', ...programFiles].filter((file) => existsSync(join(folder, file))).map((file) => {
        const bytes = readFileSync(join(folder, file));
        return { file, raw: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
    });
    const program = files.filter((f) => programFiles.includes(f.file));
    const sum = (list) => list.reduce((total, f) => total + f.gzipped, 0);
    return { files, program, programGzipped: sum(program), siteGzipped: sum(files), jsRaw: files.find((f) => f.file === 'exemplo.js').raw };
}

// Before the page's first script: the first frame, as the end of the task that made the
// page's first WebGL clear or draw call (the bare page only clears), in ms from the
// navigation's start (performance.now()'s origin); and every long task from the start.
const watchLoad = `(() => {
    window.exemploLongTasks = [];
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries())
            window.exemploLongTasks.push(entry.duration);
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

// The bytes of one answer on the wire, its head included, asking for no compression.
function plainTransfer(url) {
    return new Promise((resolve, reject) => {
        request(url, { headers: { 'Accept-Encoding': 'identity' } }, (response) => {
            let bytes = 0;
            response.on('data', (data) => { bytes += data.length; });
            response.on('end', () => {
                const head = `HTTP/1.1 ${response.statusCode} ${response.statusMessage}\r\n` +
                    response.rawHeaders.map((v, i) => (i % 2 ? `${v}\r\n` : `${v}: `)).join('') + '\r\n';
                resolve(bytes + Buffer.byteLength(head));
            });
        }).on('error', reject).end();
    });
}

// One load of the page in a browser whose watch is set: the first frame, the program's own
// part of it, and the long tasks from the start to a second after it.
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
        await sleep(10);
    }
    await sleep(settleMs);
    const tasks = await browser.evaluate('window.exemploLongTasks');
    // The program's own part: from its script received to the frame; before it, the page
    // and the browser starting its WebGL for the canvas.
    const received = await browser.evaluate(`performance.getEntriesByType('resource').find((entry) => /\\/exemplo\\.js$/.test(entry.name)).responseEnd`);
    return {
        firstFrame: time, fromScript: time - received, longTasks: tasks.length,
        longTaskMs: tasks.reduce((total, task) => total + task, 0),
        longestTask: tasks.length ? Math.max(...tasks) : 0,
    };
}

async function watchedBrowser() {
    const browser = await Browser.launch();
    await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: watchLoad });
    return browser;
}

// A fresh browser's load, with what each answer from the server cost on the wire, as
// Chromium counts it, and how it came.
async function measureFreshLoad(site) {
    const browser = await watchedBrowser();
    try {
        const answers = new Map();
        browser.on('Network.responseReceived', (p) => answers.set(p.requestId, {
            url: p.response.url, encoding: p.response.headers['Content-Encoding'] || p.response.headers['content-encoding'] || 'none',
        }));
        browser.on('Network.loadingFinished', (p) => {
            if (answers.has(p.requestId))
                answers.get(p.requestId).bytes = p.encodedDataLength;
        });
        await browser.send('Network.enable');
        const figures = await measureLoad(browser, site.served.url);
        site.transferred = site.transferred || [...answers.values()].filter((a) => a.url.startsWith(site.served.url));
        return figures;
    } finally {
        await browser.close();
    }
}

for (const site of sites) {
    site.sizes = sizesOf(site.folder);
    site.served = await serveSite(site.folder);
    site.fresh = [];
    site.warm = [];
}
// A visitor's first load: a fresh browser each time, which starts its WebGL for the page.
for (let load = 0; load < loads; ++load) {
    for (const site of sites)
        site.fresh.push(await measureFreshLoad(site));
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
for (const site of sites) {
    for (const file of site.transferred)
        file.plain = await plainTransfer(file.url);
    site.served.server.close();
}

function spread(values, digits) {
    const sorted = [...values].sort((a, b) => a - b);
    const n = sorted.length;
    const median = n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    return `${median.toFixed(digits)} [${sorted[0].toFixed(digits)}–${sorted[n - 1].toFixed(digits)}]`;
}

const kib = (bytes) => (bytes / 1024).toFixed(1);
const baseline = sites[0].sizes.programGzipped;
const row = (figure, cell) => console.log(`| ${figure} | ${sites.map(cell).join(' | ')} |`);
// transferCell SITE KEY: the whole of one kind of transfer, file by file, with the encoding
// each came in when compressed.
const transferCell = (site, key) => {
    const name = (file) => file.url.slice(site.served.url.length) || 'index.html';
    const encoding = (file) => (key === 'bytes' && file.encoding !== 'none' ? ` ${file.encoding}` : '');
    const files = site.transferred;
    const total = files.reduce((sum, file) => sum + (file[key] || 0), 0);
    return `${kib(total)} (${files.map((f) => `${name(f)} ${kib(f[key] || 0)}${encoding(f)}`).join(' + ')})`;
};
console.log(`| Figure | ${sites.map((site) => site.name).join(' | ')} |`);
console.log(`|---|${sites.map(() => '---').join('|')}|`);
row('The program gzipped, KiB', (s) => `${kib(s.sizes.programGzipped)} (${s.sizes.program.map((f) => `${f.file} ${kib(f.gzipped)}`).join(' + ')})`);
row(`The program gzipped, against the ${sites[0].name[0].toLowerCase() + sites[0].name.slice(1)}'s`, (s) => `${(s.sizes.programGzipped / baseline).toFixed(2)}×`);
row('exemplo.js raw, KiB', (s) => kib(s.sizes.jsRaw));
row('The whole site gzipped, with the page (index.html, page.js, page.css), KiB', (s) => kib(s.sizes.siteGzipped));
row("Transferred at load from the project's server as Chromium asks, heads included, KiB", (s) => transferCell(s, 'bytes'));
row('The same files asked for without compression, KiB', (s) => transferCell(s, 'plain'));
for (const [kind, title] of [['fresh', `a fresh browser, median of ${loads} [smallest–largest]`],
    ['warm', `loaded again in one browser, median of ${loads} [smallest–largest]`]]) {
    row(`Navigation to first frame, ms, ${title}`, (s) => spread(s[kind].map((l) => l.firstFrame), 0));
    row('From exemplo.js received to the first frame, ms', (s) => spread(s[kind].map((l) => l.fromScript), 0));
    row('Long tasks at load (to a second after the first frame), count', (s) => spread(s[kind].map((l) => l.longTasks), 0));
    row('… their total time, ms', (s) => spread(s[kind].map((l) => l.longTaskMs), 0));
    row('… the longest, ms', (s) => spread(s[kind].map((l) => l.longestTask), 0));
}
