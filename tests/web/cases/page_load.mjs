// The page as it loads: the help and the first frame in a fixed canvas, one WebGL context, no
// error in the browser's console, and a browser without WebGL told so plainly.
import { check, checkEqual } from '../core.mjs';
import { expectedHelpLines, keyEchoLine, probeTable } from '../expected.mjs';
import { test } from '../runner.mjs';

test('Page.StartsWithTheHelpAndTheDefaultFrameInAFixedCanvas', async (page) => {
    await page.started();
    const box = await page.canvasBox();
    checkEqual({ width: 400, height: 400 }, { width: box.width, height: box.height }, 'the canvas on the page');
    checkEqual([400, 400], await page.evaluate(`(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; })()`), 'the canvas\'s own pixels');
    // Many lines later the canvas is where it was, and the newest line is in view.
    for (let i = 0; i < 3; ++i) {
        await page.type('h');
        await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help again');
    }
    checkEqual(box, await page.canvasBox(), 'the canvas after the help three times more');
    check(await page.evaluate(`(() => { const c = document.getElementById('console');
        return c.scrollHeight > c.clientHeight && c.scrollTop + c.clientHeight >= c.scrollHeight - 1; })()`),
    'the console is not scrolled to its end');
    await page.waitForProbes(probeTable('default_frame_probes.txt'), 'the default frame after the help');
    const controls = await page.evaluate(`document.getElementById('controls').textContent`);
    for (const word of ['ESC', 'F2', 'F3', 'F4', 'rato'])
        check(controls.includes(word), `the controls line does not mention ${word}: ${controls}`);
    await page.expectNoFurtherOutput();
}, { fresh: true });

// WebGL's absence is learnt from the program's own attempt at its context: the page says so,
// nothing is written, and no button is left that could do nothing.
test('Page.SaysPlainlyWhenTheBrowserHasNoWebGL', async (page) => {
    await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say something');
    checkEqual('Este navegador não tem WebGL (ou tem-no desligado): o Exemplo não pode desenhar aqui.',
        await page.statusText(), 'the page without WebGL');
    await page.expectNoFurtherOutput('no console lines without WebGL');
    checkEqual([], (await page.pageButtons()).filter((b) => !b.disabled).map((b) => b.text), 'buttons enabled without WebGL');
    checkEqual(true, await page.evaluate(`document.getElementById('restart').hidden`), 'Recomeçar offered, which would change nothing');
}, { webgl: false });

// Every WebGL context the page makes, counted from before its first script.
const countContexts = `(() => {
    const made = new Set();
    window.exemploContexts = () => made.size;
    for (const Canvas of [HTMLCanvasElement, window.OffscreenCanvas].filter(Boolean)) {
        const getContext = Canvas.prototype.getContext;
        Canvas.prototype.getContext = function (type, ...rest) {
            const context = getContext.call(this, type, ...rest);
            if (context && /webgl/.test(type))
                made.add(context);
            return context;
        };
    }
})();`;

test('Page.MakesOneWebGLContext', async (page) => {
    await page.started();
    await page.type('p');
    await page.expectLines([keyEchoLine(112)], 'p echoed');
    checkEqual(1, await page.evaluate('window.exemploContexts()'), 'WebGL contexts made by the page');
}, { beforeLoad: countContexts }, ['chromium', 'firefox']);

test('Page.LoadsWithoutAnErrorInTheBrowsersConsole', async (page) => {
    await page.started();
    // The icon is the last thing a browser asks for: once the server has answered it, and
    // Chromium has finished with it (what it says of an icon it could not load comes before
    // that), the console has all it will say of the load. Firefox says nothing in the page's
    // console of an icon it could not load.
    await page.waitUntil(() => page.answered.includes('/exemplo.png'), 'the browser to ask for the icon');
    if (page.browser.requestsDone)
        await page.waitUntil(() => page.browser.requestsDone.has(new URL('exemplo.png', page.url).href), 'the browser to finish with the icon');
    checkEqual([], page.browser.consoleErrors, 'errors in the browser\'s console at load');
}, { fresh: true }, ['chromium', 'firefox']);
