// The end of the run: ESC, and the page after it.
import { check, checkEqual, sleep } from '../core.mjs';
import { isNear, keyEchoLine, mouseEchoLine } from '../expected.mjs';
import { test } from '../runner.mjs';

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
