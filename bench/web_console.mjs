// The web page's console over a long run, for the benchmark report: what one more line costs
// with 0, 10,000 and 100,000 lines written before it, and the page's main-thread busy share
// and trace lines while the small cubes slide, on a fresh page and after 100,000 lines.
//   node bench/web_console.mjs SITE SECONDS     prints a Markdown table (SECONDS: each span)
import { sleep } from '../tests/web/core.mjs';
import { Browser } from '../tests/web/drivers/chromium.mjs';
import { serveSite } from '../scripts/serve-site.mjs';

const [site, secondsArgument] = process.argv.slice(2);
const seconds = Number(secondsArgument || 10);
if (!site || !(seconds > 0)) {
    console.error('usage: web_console.mjs SITE SECONDS');
    process.exit(2);
}


async function waitFor(browser, expression, what) {
    const end = Date.now() + 60000;
    while (!(await browser.evaluate(expression).catch(() => false))) {
        if (Date.now() > end)
            throw new Error(`timed out waiting for ${what}`);
        await sleep(20);
    }
}

const linesWritten = `(document.querySelector('#console-lines').textContent.split('\\n').length - 1 +
    Number(document.getElementById('scrollback').getAttribute('data-lines-let-go') || 0))`;

// Lines through the page's console, as the program's output reaches it, a frame between
// every thousand.
const writeLines = (count) => `(async () => {
    for (let i = 0; i < ${count}; ++i) {
        Module.print('linha ' + i);
        if (i % 1000 === 999)
            await new Promise((done) => requestAnimationFrame(done));
    }
    await new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
})()`;

// One line written, and the work of the frame that shows it: from the first callback of that
// frame, registered before the line, to one registered after the page's own, with the
// console's layout brought up to date. Median of a number of lines, in ms.
const costOfOneLine = (samples) => `(async () => {
    const console = document.getElementById('console');
    const costs = [];
    for (let i = 0; i < ${samples}; ++i) {
        costs.push(await new Promise((done) => requestAnimationFrame(() => {
            let start;
            requestAnimationFrame(() => { start = performance.now(); });
            Module.print('one more line ' + i);
            requestAnimationFrame(() => { void console.scrollHeight; done(performance.now() - start); });
        })));
    }
    costs.sort((a, b) => a - b);
    return costs[costs.length >> 1];
})()`;

async function busyWhileSliding(browser) {
    await browser.send('Performance.enable');
    const taskSeconds = async () => (await browser.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const [busy, lines, start] = [await taskSeconds(), await browser.evaluate(linesWritten), Date.now()];
    await sleep(seconds * 1000);
    const [busyAfter, linesAfter, end] = [await taskSeconds(), await browser.evaluate(linesWritten), Date.now()];
    return { share: (busyAfter - busy) / ((end - start) / 1000), lines: linesAfter - lines, span: (end - start) / 1000 };
}

const pressP = `document.getElementById('picture-keys').dispatchEvent(new KeyboardEvent('keydown', { key: 'p', code: 'KeyP', bubbles: true, cancelable: true }))`;

const { server, url } = await serveSite(site);
const rows = [];
let fresh, after, elements;
const browser = await Browser.launch();
try {
    await browser.navigate(url);
    await waitFor(browser, `${linesWritten} >= 13`, 'the help');
    let behind = await browser.evaluate(linesWritten);
    rows.push([behind, await browser.evaluate(costOfOneLine(30))]);
    for (const target of [10000, 100000]) {
        behind = await browser.evaluate(linesWritten);
        await browser.evaluate(writeLines(target - behind));
        rows.push([target, await browser.evaluate(costOfOneLine(30))]);
    }
    elements = await browser.evaluate(`document.getElementsByTagName('*').length`);
} finally {
    await browser.close();
}

// The busy share: a fresh page with the cubes sliding, then the same page after 100,000 lines.
const second = await Browser.launch();
try {
    await second.navigate(url);
    await waitFor(second, `${linesWritten} >= 13`, 'the help');
    await second.evaluate(pressP);
    fresh = await busyWhileSliding(second);
    await second.evaluate(pressP);
    await second.evaluate(writeLines(100000));
    await second.evaluate(pressP);
    after = await busyWhileSliding(second);
} finally {
    await second.close();
}
server.close();

const percent = (share) => `${(100 * share).toFixed(1)}%`;
console.log('| Lines written before it | Cost of one more line, with its frame (median of 30) |');
console.log('|---|---|');
for (const [behind, cost] of rows)
    console.log(`| ${behind.toLocaleString('en')} | ${cost.toFixed(2)} ms |`);
console.log();
console.log('| While the small cubes slide | Main thread busy | Trace lines (nominal 20 a second) |');
console.log('|---|---|---|');
console.log(`| A fresh page | ${percent(fresh.share)} | ${fresh.lines} in ${fresh.span.toFixed(1)} s |`);
console.log(`| After 100,000 lines (${elements} elements on the page) | ${percent(after.share)} (${(after.share / fresh.share).toFixed(2)}×) | ${after.lines} in ${after.span.toFixed(1)} s |`);
