// The end of the run: ESC, and the page after it.
import { check, checkEqual } from '../core.mjs';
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
    // Half a second of the page's frames, ten of the program's ticks had it gone on.
    await page.showFrames(30);
    const later = await page.capture();
    const differing = [];
    for (let y = 0; y < 400; y += 7)
        for (let x = 0; x < 400; x += 7)
            if (!isNear(later.at(x, y), last.at(x, y)))
                differing.push(`(${x}, ${y})`);
    checkEqual([], differing, 'pixels drawn after the end');
    checkEqual([], page.errors, 'errors thrown in the page');
});

// What the page still takes once the run has ended, and what it says: its buttons off, the
// picture deaf to keys, clicks, taps and the wheel, the end said again in the other language,
// and Recomeçar, from the keyboard, starting the program anew.
test('Ending.AfterTheEndOnlyTheLanguageAndRecomecarStillActAndRecomecarStartsAnew', async (page) => {
    await page.started();
    await page.type('Escape');
    await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say the program ended');
    page.cursor = (await page.allLines()).length;
    checkEqual([], (await page.pageButtons()).filter((button) => !button.disabled).map((button) => button.text), 'buttons still on after the end');
    await page.evaluate(`document.querySelectorAll('#buttons button').forEach((button) => button.click())`);
    await page.wheel(200, 200, 0, 120);
    await page.click('left', 120, 80);
    await page.focusThePicture();
    await page.type('h');
    await page.expectNoFurtherOutput('lines after the end, the buttons, the wheel, a click and h sent');
    await page.switchLanguage();
    checkEqual(['The program ended, with status 1.', 'Restart'], [await page.statusText(),
        await page.evaluate(`document.getElementById('restart').textContent`)], 'the end said in English');
    await page.switchLanguage();
    checkEqual('O programa terminou, com o estado 1.', await page.statusText(), 'the end said in Portuguese again');
    checkEqual([], page.errors, 'errors thrown in the page');
    // The wheel scrolled the page, as it does once the picture no longer takes it: back at the
    // top, where the picture is read.
    await page.evaluate(`window.exemploMark = 1; scrollTo(0, 0); document.getElementById('restart').focus({ preventScroll: true })`);
    await page.type('Return');
    await page.waitUntil(() => page.evaluate(`window.exemploMark === undefined && document.getElementById('console-lines') !== null`).catch(() => false), 'the page anew');
    page.cursor = 0;
    page.box = null;
    await page.started();
}, { fresh: true });
