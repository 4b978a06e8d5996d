// The console: its lines as they are drawn, its scrollback's bound at the same cost, lines
// written while no frame comes, and a reader scrolled up.
import { check, checkEqual, sleep } from '../core.mjs';
import { expectedHelpLines, keyEchoLine } from '../expected.mjs';
import { note, test } from '../runner.mjs';

// Lines written straight through the page's console, as the program's output reaches it.
const writeNumbered = (from, count) => (page) => page.evaluate(`(() => { for (let i = ${from}; i < ${from + count}; ++i) Module.print('linha ' + i); })()`);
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

// The last `count` lines as the console draws them: each line's text and the boxes of its
// characters (left, top and bottom, in the page's pixels), from the browser's own layout.
const drawnLines = (page, count) => page.evaluate(`(() => {
    const lines = [];
    for (const block of document.querySelectorAll('#console-lines > div')) {
        const node = block.firstChild;
        for (let start = 0, end; node && (end = node.data.indexOf('\\n', start)) >= 0; start = end + 1)
            lines.push({ node, start, end });
    }
    const range = document.createRange();
    return lines.slice(-${count}).map(({ node, start, end }) => ({
        text: node.data.slice(start, end),
        characters: Array.from({ length: end - start }, (_, i) => {
            range.setStart(node, start + i);
            range.setEnd(node, start + i + 1);
            // WebKit gives a character after a line break the break's place too: its own box
            // is the one with a width.
            const box = Array.from(range.getClientRects()).filter((rect) => rect.width > 0).pop() || range.getBoundingClientRect();
            return { left: box.left, top: box.top, bottom: box.bottom };
        }),
    }));
})()`);

// Lines and columns as a reader sees them: each line on a row of its own, empty lines too, the
// rows evenly spaced; every character the same width from the same left edge, so that the help's
// dashes stand in one column; the newest line in view.
test('Console.LinesAreDrawnOneARowAndTheHelpsColumnsLineUp', async (page) => {
    await page.started();
    await page.type('a');
    await page.expectLines([keyEchoLine(97)], 'a echoed');
    await page.type('h');
    const help = expectedHelpLines();
    await page.expectLines([...help, keyEchoLine(104)], 'the help');
    const drawn = await drawnLines(page, help.length + 2);
    checkEqual([keyEchoLine(97), ...help, keyEchoLine(104)], drawn.map((line) => line.text), 'the lines drawn');
    // Columns to a fraction of a pixel; rows to a pixel, where an engine rounds each line's place.
    const near = (a, b, within = 0.5) => Math.abs(a - b) < within;
    const first = drawn[0].characters;
    const last = drawn[drawn.length - 1].characters;
    const longest = drawn.reduce((a, b) => (b.characters.length > a.characters.length ? b : a)).characters;
    const width = (longest[longest.length - 1].left - longest[0].left) / (longest.length - 1);
    const row = (last[0].top - first[0].top) / (drawn.length - 1);
    check(width > 4 && row >= first[0].bottom - first[0].top - 1, `a character ${width} px wide on rows ${row} px apart`);
    const misplaced = [];
    drawn.forEach((line, number) => line.characters.forEach((character, column) => {
        if (!near(character.left, first[0].left + column * width) || !near(character.top, first[0].top + number * row, 1))
            misplaced.push(`line ${number} column ${column} (${JSON.stringify(line.text[column])}) at ${character.left.toFixed(1)}, ${character.top.toFixed(1)}`);
    }));
    checkEqual([], misplaced.slice(0, 10), `characters off the grid of ${width.toFixed(2)} by ${row.toFixed(2)} px from the first`);
    const dashes = help.flatMap((text, number) => (/^.{4}- /.test(text) ? [drawn[number + 1].characters[4].left] : []));
    check(dashes.length >= 8 && dashes.every((left) => near(left, dashes[0])), `the help's dashes stand at ${dashes.join(', ')}`);
    const newest = drawn[drawn.length - 1].characters[0];
    const view = await page.evaluate(`(() => { const box = document.getElementById('console').getBoundingClientRect();
        return { top: box.top, bottom: box.bottom }; })()`);
    check(newest.top >= view.top && newest.bottom <= view.bottom, `the newest line (${newest.top}-${newest.bottom}) out of the console's view (${view.top}-${view.bottom})`);
});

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
    await page.showFrames(2);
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
}, { fresh: true });

test('Console.LinesWrittenWithNoFrameBetweenStayWithinTheBoundAndAllShowAfter', async (page) => {
    await page.started();
    // As while the tab is hidden: no frame comes, and 30,000 lines arrive.
    await writeNumbered(0, 30000)(page);
    await page.showFrames(2);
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
}, { fresh: true });

test('Console.AReaderScrolledUpStaysOnTheSameLinesAsNewOnesComeAndOldOnesGo', async (page) => {
    await page.started();
    await writeNumbered(0, 3000)(page);
    await page.showFrames(2);
    // To about the 2,500th line, and the lines keep coming.
    await page.evaluate(`(() => { const c = document.getElementById('console'); c.scrollTop = c.scrollHeight * 2500 / 3013; })()`);
    await page.showFrames(2);
    const reading = await topLine(page);
    check(/^linha 2[45]\d\d$/.test(reading), `the line in view: ${reading}`);
    await writeNumbered(3000, 300)(page);
    await page.showFrames(2);
    checkEqual(reading, await topLine(page), 'the line in view after 300 more');
    await writeNumbered(3300, 9000)(page);
    await page.showFrames(2);
    check((await page.linesLetGo()) > 0, 'no lines were let go');
    checkEqual(reading, await topLine(page), 'the line in view after the oldest lines went');
    check(!await atTheEnd(page), 'the reader was taken to the end');
    // Back at the end, the newest line stays in view.
    await page.evaluate(`(() => { const c = document.getElementById('console'); c.scrollTop = c.scrollHeight; })()`);
    await writeNumbered(12300, 50)(page);
    await page.showFrames(2);
    check(await atTheEnd(page), 'the newest line is not in view');
    checkEqual('linha 12349', (await page.allLines()).pop(), 'the newest line');
}, { fresh: true });
