// The web build's figures for the benchmark report, each load in a fresh headless Chromium
// from the project's own server: the bytes it transferred (compressed as Chromium asks, and
// as a client that asks for no compression gets them), the page's long tasks at load, and
// the time from navigation to its first frame.
//   node bench/web_first_frame.mjs SITE LOADS     prints a Markdown table
import { request } from 'node:http';

import { Browser } from '../tests/web/chromium.mjs';
import { serveSite } from '../scripts/serve-site.mjs';

const [site, loadsArgument] = process.argv.slice(2);
const loads = Number(loadsArgument || 5);
if (!site || !(loads > 0)) {
    console.error('usage: web_first_frame.mjs SITE LOADS');
    process.exit(2);
}

// Before the page's first script: the first frame, as the end of the task that made the
// page's first WebGL draw call, in ms from the navigation's start (performance.now()'s
// origin); and every long task (over 50 ms, as the browser counts them) from the start.
const watchLoad = `(() => {
    window.exemploLongTasks = [];
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries())
            window.exemploLongTasks.push(entry.duration);
    }).observe({ type: 'longtask', buffered: true });
    const proto = WebGLRenderingContext.prototype;
    for (const name of ['drawArrays', 'drawElements']) {
        const draw = proto[name];
        proto[name] = function (...args) {
            if (window.exemploFirstFrame === undefined && !window.exemploDrawing) {
                window.exemploDrawing = true;
                setTimeout(() => { window.exemploFirstFrame = performance.now(); }, 0);
            }
            return draw.apply(this, args);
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

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const range = (values) => `[${Math.min(...values).toFixed(0)}–${Math.max(...values).toFixed(0)}]`;

const { server, url } = await serveSite(site);
const times = [], longTaskCounts = [], longTaskTotals = [], longest = [];
let files = null;
for (let load = 0; load < loads; ++load) {
    const browser = await Browser.launch();
    try {
        // What each answer cost on the wire, as Chromium counts it, and how it came.
        const answers = new Map();
        browser.on('Network.responseReceived', (p) => answers.set(p.requestId, {
            url: p.response.url, encoding: p.response.headers['Content-Encoding'] || p.response.headers['content-encoding'] || 'none',
        }));
        browser.on('Network.loadingFinished', (p) => {
            if (answers.has(p.requestId))
                answers.get(p.requestId).bytes = p.encodedDataLength;
        });
        await browser.send('Network.enable');
        await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: watchLoad });
        await browser.send('Page.navigate', { url });
        const end = Date.now() + 60000;
        let time;
        while ((time = await browser.evaluate('window.exemploFirstFrame')) === undefined || time === null) {
            if (Date.now() > end) {
                const page = await browser.evaluate(`[document.getElementById('status').textContent,
                    document.querySelectorAll('#console div').length, String(window.exemploDrawing)].join(' | ')`);
                throw new Error(`no frame drawn in 60 s (status | console lines | drawing: ${page}); Chromium wrote:\n${browser.stderr.slice(-4000)}`);
            }
            await new Promise((resolve) => setTimeout(resolve, 10));
        }
        // The icon comes last, after the page's load, and a long task may still be ending: a
        // second more is waited for both.
        await new Promise((resolve) => setTimeout(resolve, 1000));
        times.push(time);
        const tasks = await browser.evaluate('window.exemploLongTasks');
        longTaskCounts.push(tasks.length);
        longTaskTotals.push(tasks.reduce((sum, t) => sum + t, 0));
        longest.push(tasks.length ? Math.max(...tasks) : 0);
        files = files || [...answers.values()].filter((a) => a.url.startsWith(url));
    } finally {
        await browser.close();
    }
}
for (const file of files)
    file.plain = await plainTransfer(file.url);
server.close();

const kib = (bytes) => (bytes / 1024).toFixed(1);
const name = (file) => file.url.slice(url.length) || 'index.html';
const total = (key) => files.reduce((sum, file) => sum + (file[key] || 0), 0);
const encodings = [...new Set(files.map((file) => file.encoding))].join(', ');
console.log('| Figure | Value |');
console.log('|---|---|');
console.log(`| Transferred at load from the project's server, as Chromium asks (${encodings}), heads included: ${files.map((f) => `${name(f)} ${kib(f.bytes)}`).join(' + ')} | ${kib(total('bytes'))} KiB |`);
console.log(`| The same files asked for without compression: ${files.map((f) => `${name(f)} ${kib(f.plain)}`).join(' + ')} | ${kib(total('plain'))} KiB |`);
console.log(`| Long tasks (over 50 ms) at load, to a second after the first frame, median of ${loads} load(s) [smallest–largest]: how many | ${median(longTaskCounts)} ${range(longTaskCounts)} |`);
console.log(`| … their total time, ms | ${median(longTaskTotals).toFixed(0)} ${range(longTaskTotals)} |`);
console.log(`| … the longest, ms | ${median(longest).toFixed(0)} ${range(longest)} |`);
console.log(`| Navigation to first frame, ms | ${median(times).toFixed(0)} ${range(times)} |`);
