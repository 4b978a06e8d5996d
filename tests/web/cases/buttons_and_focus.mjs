// The page's buttons and the keyboard's focus: each button tapped gives its key's or mouse button's
// lines and effect, each is finger-sized, named and reached with Tab; and what a screen reader finds.
import { check, checkEqual } from '../core.mjs';
import { buttonText, expectedHelpLines, failedProbes, keyEchoLine, mouseEchoLine, probeTable, sizeProbes, specialEchoLine, tableButtons, tracePath } from '../expected.mjs';
import { test } from '../runner.mjs';

// The page as Chromium's accessibility tree gives it to a screen reader.
async function accessibilityTree(page) {
    await page.browser.send('Accessibility.enable');
    const { nodes } = await page.browser.send('Accessibility.getFullAXTree');
    return nodes.filter((node) => !node.ignored).map((node) => ({
        role: node.role?.value,
        name: node.name?.value,
        properties: Object.fromEntries((node.properties || []).map((p) => [p.name, p.value?.value])),
    }));
}

test('Accessibility.TheFigureIsNamedThePageHasItsLandmarkHeadingAndLiveStatus', async (page) => {
    await page.started();
    const tree = await accessibilityTree(page);
    const find = (role, name) => tree.find((node) => node.role === role && (name === undefined || name.test(node.name || '')));
    const wanted = [
        ['the figure, named for what it shows', find('application', /^A figura do Exemplo: um cubo de seis cores/)],
        ['the main landmark', find('main')],
        ['the level-one heading', tree.find((node) => node.role === 'heading' && node.name === 'Exemplo' && node.properties.level === 1)],
        ['the sentence on Exemplo', find('StaticText', /^O Exemplo é uma pequena demonstração interativa de gráficos 3-D/)],
        ['Tab and Shift+Tab said', find('StaticText', /Tab incluída; Shift\+Tab sai da figura/)],
        ['the live status', tree.find((node) => node.role === 'status' && node.properties.live === 'polite')],
        ['the console, a named log not read out', tree.find((node) => node.role === 'log' && node.name === 'Consola do programa' && (node.properties.live ?? 'off') === 'off')],
        ['the buttons, a named group', find('group', /^Controlos$/)],
    ];
    checkEqual([], wanted.filter(([, node]) => !node).map(([what]) => what), 'missing from the accessibility tree');
    check(find('application').properties.focused === true, 'the figure does not have the focus at load');
    // The run's end said in the live region, and the keyboard on Recomeçar.
    await page.type('Escape');
    await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say the program ended');
    const after = await accessibilityTree(page);
    checkEqual('O programa terminou, com o estado 1.', after.find((node) => node.role === 'status')?.name ||
        after.find((node) => node.role === 'StaticText' && /O programa terminou/.test(node.name))?.name, 'the status said at the end');
    // The document itself counts as focused too; the element within it is wanted.
    const focused = after.find((node) => node.properties.focused === true && node.role !== 'RootWebArea');
    checkEqual({ role: 'button', name: 'Recomeçar' }, { role: focused?.role, name: focused?.name }, 'the focus after ESC');
}, {}, ['chromium']);

// Every control, pressed on its button: the lines of its key or mouse button, and its effect.
// On a wide screen, so that the picture is at 1:1 for the probes; tapped where the browser
// takes touch, clicked elsewhere.
test('Buttons.EachTappedGivesTheLinesAndTheEffectOfItsKeyOrMouseButton', async (page) => {
    await page.started();
    // Every button of the table is pressed below: a new one needs its effect checked here.
    const pressed = new Set();
    const pressButton = page.pressButton.bind(page);
    page.pressButton = (text) => { pressed.add(text); return pressButton(text); };
    const centreClick = (button) => [mouseEchoLine(button, 0, 200, 200), mouseEchoLine(button, 1, 200, 200)];
    for (const [text, lines, probes] of [
        [buttonText('special', 3), [specialEchoLine(3)], 'outline_probes.txt'],
        [buttonText('special', 4), [specialEchoLine(4)], 'point_probes.txt'],
        [buttonText('special', 2), [specialEchoLine(2)], 'default_frame_probes.txt'],
    ]) {
        await page.pressButton(text);
        await page.expectLines(lines, `the ${text} button`);
        await page.waitForProbes(probeTable(probes), `the ${text} button's frame`);
    }
    for (const [text, byte, size] of [[buttonText('key', 43), 43, Math.fround(1 + 0.1)], [buttonText('key', 45), 45, Math.fround(Math.fround(1 + 0.1) - 0.1)]]) {
        await page.pressButton(text);
        await page.expectLines([keyEchoLine(byte)], `the ${text} button`);
        await page.waitForProbes(sizeProbes(size), `the cube's size after the ${text} button`);
    }
    // After a button, keys typed still reach the program.
    await page.type('a');
    await page.expectLines([keyEchoLine(97)], 'a key typed after a button');
    await page.pressButton(buttonText('key', 104));
    await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help button');
    await page.pressButton(buttonText('key', 112));
    await page.expectLines([keyEchoLine(112)], 'the small cubes\' button');
    checkEqual(tracePath(3), await page.takeLines(3), 'the trace after the small cubes\' button');
    for (const [button, what] of [[1, 'about Y'], [2, 'switched to Z'], [0, 'switched to X']]) {
        const text = buttonText('button', button);
        await page.pressButton(text);
        const lines = await page.takeLinesUntil(centreClick(button)[1], `the ${text} button`);
        checkEqual(centreClick(button), lines.filter((line) => !/^(###)?[0-9.]+$/.test(line)), `the ${text} button`);
        await page.waitUntilMoving(what);
    }
    await page.pressButton(buttonText('key', 105));
    const lines = await page.takeLinesUntil(keyEchoLine(105), 'the reset button');
    checkEqual([keyEchoLine(105)], lines.filter((line) => !/^(###)?[0-9.]+$/.test(line)), 'the reset button');
    const still = await page.waitUntilStill('after the reset button');
    checkEqual([], failedProbes(still, probeTable('default_frame_probes.txt')), 'the first frame after the reset button');
    await page.expectNoFurtherOutput();
    await page.pressButton(buttonText('key', 27));
    await page.waitUntil(async () => (await page.statusText()) !== '', 'the page to say the program ended');
    checkEqual('O programa terminou, com o estado 1.', await page.statusText(), 'the quit button');
    checkEqual([], (await page.pageButtons()).filter((b) => !b.disabled).map((b) => b.text), 'buttons still enabled after the end');
    await page.expectNoFurtherOutput('nothing written after the end');
    checkEqual([], tableButtons.map((b) => b.pt).filter((text) => !pressed.has(text)), 'buttons of docs/controls.md this case never pressed');
}, { touch: true });

test('Buttons.EachIsFingerSizedNamedInPortugueseAndReachedWithTab', async (page) => {
    await page.started();
    const buttons = await page.pageButtons();
    checkEqual(tableButtons.map((b) => b.pt), buttons.map((b) => b.text), 'the buttons, as docs/controls.md gives them');
    for (const b of buttons) {
        check(b.width >= 44 && b.height >= 44, `the ${b.text} button is ${b.width}×${b.height} px, too small for a finger`);
        check(b.name && b.name.startsWith(b.text) && b.name.length > b.text.length + 2, `the ${b.text} button's accessible name: ${b.name}`);
    }
    const canvas = await page.canvasBox();
    check(buttons.every((b) => b.y >= canvas.y + canvas.height), 'a button is not beneath the picture');
    // From the first button, Tab goes through them all in order, and Shift+Tab back. A key
    // sent as an X event may arrive after the question that follows it: each Tab is waited for.
    const focusedText = () => page.evaluate('document.activeElement.textContent');
    const moveFocus = async (held) => {
        const before = await page.evaluate('window.exemploFocusMoves = (window.exemploFocusMoves || 0) + 1');
        await page.evaluate(`document.activeElement.addEventListener('blur', () => { window.exemploFocusMoved = ${before}; }, { once: true })`);
        await page.type('Tab', held);
        await page.waitUntil(() => page.evaluate(`window.exemploFocusMoved === ${before}`), 'the focus to move');
        return focusedText();
    };
    await page.evaluate(`document.querySelector('#buttons button').focus()`);
    const focused = [await focusedText()];
    for (let i = 1; i < buttons.length; ++i)
        focused.push(await moveFocus([]));
    checkEqual(buttons.map((b) => b.text), focused, 'the buttons in the order of Tab');
    // Back to the help button, wherever the table puts it.
    const help = buttonText('key', 104);
    for (let i = buttons.length - 1; buttons[i].text !== help; --i)
        await moveFocus(['Shift_L']);
    checkEqual(help, await focusedText(), 'the help button, reached with Shift+Tab from the last');
    // A button pressed from the keyboard gives its lines and keeps the focus, for the next Tab.
    await page.type('Return');
    await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help button, pressed with Enter');
    checkEqual(help, await page.evaluate('document.activeElement.textContent'), 'the focus after Enter on a button');
    // Tab itself is the program's, on the picture; Shift+Tab leaves it, with only Shift's echo.
    await page.evaluate(`document.getElementById('picture-keys').focus()`);
    await page.type('Tab', ['Shift_L']);
    await page.expectLines([specialEchoLine(112)], 'Shift+Tab');
    await page.waitUntil(() => page.evaluate(`document.activeElement !== document.getElementById('picture-keys')`), 'Shift+Tab to leave the picture');
    // The keyboard back on the picture, for the marker key that ends the check.
    await page.focusThePicture();
    await page.expectNoFurtherOutput();
});
