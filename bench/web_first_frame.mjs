// The web build's figures for the benchmark report: the site's transfer size (each file
// gzipped at level 9, as a static host would send it) and the page's time from navigation
// to its first frame in headless Chromium, over a number of loads, each in a fresh browser.
//   node bench/web_first_frame.mjs SITE LOADS     prints a Markdown table
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { Browser } from '../tests/web/chromium.mjs';
import { serveSite } from '../scripts/serve-site.mjs';

const [site, loadsArgument] = process.argv.slice(2);
const loads = Number(loadsArgument || 5);
if (!site || !(loads > 0)) {
    console.error('usage: web_first_frame.mjs SITE LOADS');
    process.exit(2);
}

const files = ['index.html', 'exemplo.js', 'exemplo.wasm'];
const sizes = files.map((file) => {
    const bytes = readFileSync(join(site, file));
    return { file, raw: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
});

// The first frame: the end of the task that made the page's first WebGL draw call, in ms
// from the navigation's start (performance.now()'s origin).
const watchFirstDraw = `(() => {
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

const { server, url } = await serveSite(site);
const times = [];
for (let load = 0; load < loads; ++load) {
    const browser = await Browser.launch();
    try {
        await browser.send('Page.addScriptToEvaluateOnNewDocument', { source: watchFirstDraw });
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
        times.push(time);
    } finally {
        await browser.close();
    }
}
server.close();

times.sort((a, b) => a - b);
const median = times.length % 2 ? times[(times.length - 1) / 2] : (times[times.length / 2 - 1] + times[times.length / 2]) / 2;
const total = sizes.reduce((sum, s) => sum + s.gzipped, 0);
console.log('| Figure | Value |');
console.log('|---|---|');
console.log(`| Transfer size, gzipped: ${sizes.map((s) => `${s.file} ${(s.gzipped / 1024).toFixed(1)}`).join(' + ')} | ${(total / 1024).toFixed(1)} KiB |`);
console.log(`| Navigation to first frame, headless Chromium, median of ${times.length} load(s) [smallest–largest] | ${median.toFixed(0)} ms [${times[0].toFixed(0)}–${times[times.length - 1].toFixed(0)}] |`);
