// The WebGL context lost: the run stops there, the page says so plainly and starts again.
import { check, checkEqual } from '../core.mjs';
import { keyEchoLine } from '../expected.mjs';
import { test } from '../runner.mjs';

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
    // A second of the page's frames, twenty of the program's ticks had it gone on.
    await page.showFrames(60);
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
