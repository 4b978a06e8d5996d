// The keys: every row of the key echo table, held keys and their repeats, a real Portuguese
// keyboard's dead keys, what an input method hands the page, AltGr, and the browser's own uses of
// the keys (and the wheel) kept away from the picture.
import { check, checkEqual } from '../core.mjs';
import { keyEchoLine, mouseEchoLine, outputLines, readCaseTable, specialEchoLine } from '../expected.mjs';
import { skip, test } from '../runner.mjs';

test('Page.KeepsTheBrowsersOwnReactionsAwayFromTheCanvas', async (page) => {
    await page.started();
    await page.evaluate(`window.exemploMark = 1`);
    // A short window, so that the page could scroll if a key or the wheel made it (the
    // picture's centre, where the wheel turns, still in it).
    await page.browser.setViewport(800, 400);
    // F1 could open a page of help: Chromium lists its targets, of which an earlier case's may
    // still be closing; elsewhere the page's address.
    const pages = async () => (page.browser.engine === 'chromium'
        ? (await page.browser.send('Target.getTargets', {}, null)).targetInfos.map((target) => target.targetId) : [await page.evaluate('location.href')]);
    const before = await pages();
    // WebKit's MiniBrowser takes F5 and Ctrl+R for itself before the page sees them, so there
    // they reload the page whatever the page does (below); Chromium and Firefox hand them over.
    const browserReloads = page.browser.engine === 'webkit';
    const reloadKeys = [['F5', [], [specialEchoLine(5)]], ['r', ['Control_L'], [specialEchoLine(114), keyEchoLine(0x12)]]];
    for (const [keysym, held, lines] of [
        ...(browserReloads ? [] : reloadKeys),
        ['F1', [], [specialEchoLine(1)]], ['Down', [], [specialEchoLine(103)]], ['Page_Down', [], [specialEchoLine(105)]],
        ['End', [], [specialEchoLine(107)]], ['space', [], [keyEchoLine(32)]],
    ]) {
        await page.type(keysym, held);
        await page.expectLines(lines, `${[...held, keysym].join('+')} reaches the program`);
    }
    await page.wheel(200, 200, 0, 120);
    await page.expectLines([mouseEchoLine(4, 0, 200, 200), mouseEchoLine(4, 1, 200, 200)], 'the wheel reaches the program');
    checkEqual(1, await page.evaluate('window.exemploMark'), 'F5 or Ctrl+R reloaded the page');
    checkEqual(0, await page.evaluate('window.scrollY'), 'the page scrolled');
    checkEqual([], (await pages()).filter((target) => !before.includes(target)), 'pages F1 opened');
    // A headless browser shows no context menu; the page's refusal of it is what can be seen.
    checkEqual(true, await page.evaluate(`(() => {
        const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2 });
        document.getElementById('canvas').dispatchEvent(event);
        return event.defaultPrevented; })()`), 'the context menu over the canvas is refused');
    await page.expectNoFurtherOutput();
    for (const [keysym, held] of browserReloads ? reloadKeys : []) {
        await page.evaluate(`window.exemploMark = 1`);
        await page.type(keysym, held);
        await page.waitUntil(() => page.evaluate('window.exemploMark === undefined').catch(() => false),
            `${[...held, keysym].join('+')} to reload the page, as WebKit's MiniBrowser does`);
    }
}, { fresh: true });


const keyGroups = new Map();
for (const [group, name, keysym, held, ...output] of readCaseTable('key_echo.txt')) {
    if (!keyGroups.has(group))
        keyGroups.set(group, []);
    keyGroups.get(group).push({ name, keysym, held: held === '-' ? [] : held.split(','), output });
}

// Keys that a browser takes for itself before the page sees them, whatever the page does:
// WebKit's MiniBrowser reloads on F5 (checked in Page.KeepsTheBrowsersOwnReactionsAwayFromTheCanvas),
// goes full screen on F11, and keeps F12's press (its web inspector's key): the page sees
// only the release.
const keptByTheBrowser = {
    webkit: { F5: 'it reloads the page', F11: 'it goes full screen', F12: 'the page sees only its release' },
};

for (const [group, presses] of keyGroups) {
    test(`KeyEcho.${group}`, async (page) => {
        await page.started();
        for (const press of presses) {
            const unknown = [press.keysym, ...press.held].find((keysym) => !page.browser.knowsKey(keysym));
            if (unknown) {
                skip(`${press.name}: no browser key is known here for the X key ${unknown}`);
                continue;
            }
            const kept = (keptByTheBrowser[page.browser.engine] || {})[press.name];
            if (kept) {
                skip(`${press.name}: ${page.browser.engine} keeps it for itself (${kept})`);
                continue;
            }
            await page.type(press.keysym, press.held);
            await page.expectLines(outputLines(press.output), `key ${press.name}`);
        }
        // Shift+Tab, the last of its group, takes the keyboard from the picture to the buttons:
        // once it has gone, it is given back for the marker key that ends the check.
        if (presses[presses.length - 1].name === 'Shift+Tab') {
            await page.waitUntil(() => page.evaluate(`document.activeElement !== document.getElementById('picture-keys')`), 'Shift+Tab to leave the picture');
            await page.focusThePicture();
        }
        await page.expectNoFurtherOutput();
    });
}

// A held key repeats as the X server repeats it, and each repeat is echoed, as on the desktop;
// a held modifier does not repeat. Real keys are needed: the DevTools protocol sends a
// Chromium no repeats of its own.
test('KeyEcho.AHeldKeyRepeatsAndAHeldModifierDoesNot', async (page) => {
    await page.started();
    // Repeats every 40 ms or so after a first wait of 660 ms; held until a dozen echoes have
    // come. The marker key, typed once a has been let go, comes after the last of them.
    await page.browser.holdUntil('a', () => page.waitUntil(async () => (await page.allLines()).length >= page.cursor + 12, 'a dozen echoes of a held'));
    const lines = await page.linesBeforeTheMarkersEcho('a held');
    check(lines.length >= 10, `only ${lines.length} lines while a was held`);
    checkEqual([], lines.filter((line) => line !== keyEchoLine(97)), 'lines other than a\'s echo while a was held');
    await page.browser.hold('Shift_L', 1500);
    await page.expectLines([specialEchoLine(112)], 'Shift held');
    await page.expectNoFurtherOutput('Shift repeated');
}, {}, ['firefox', 'webkit']);

// The same where the browser repeats a held modifier's press, as browsers on Windows do: here
// Chromium's protocol, each press after the first marked as a repeat. Each: the key and its lines.
test('KeyEcho.AModifierThatTheBrowserRepeatsIsEchoedOnceAndALetterEachTime', async (page) => {
    await page.started();
    for (const [keysym, lines] of [['Shift_L', [specialEchoLine(112)]], ['Control_R', [specialEchoLine(115)]], ['a', Array(4).fill(keyEchoLine(97))]]) {
        await page.browser.holdWithRepeats(keysym, 3);
        await page.expectLines(lines, `${keysym} held`);
    }
    await page.expectNoFurtherOutput();
}, {}, ['chromium']);


// Keys typed as a person types them on a Portuguese keyboard (tests/data/keyboard_layouts.txt),
// in a browser with a window on an X server with that layout. A dead key and then its letter
// come composed where the browser composes them, which it does only for an element that takes
// text, such as the page's element over the picture. Chromium and WebKitGTK compose in a bare X
// session; Firefox there gives the page the dead key as such (its key is Dead) and then the bare
// letter, so it is given only the keys of their own. A key pressed while the browser composes is
// its input method's: Shift held for the letter after a dead key gives the page no keydown, and
// so no line of its own, in either engine that composes.
const composesInABareXSession = { chromium: true, firefox: false, webkit: true };
test('KeyEcho.OnAPortugueseKeyboardADeadKeyAndItsLetterEchoOneComposedLetter', async (page) => {
    await page.started();
    for (const [, name, keys, output] of readCaseTable('keyboard_layouts.txt', '|').filter(([layout]) => layout === 'pt')) {
        const keysyms = keys.split(/\s+/);
        if (!composesInABareXSession[page.browser.engine] && keysyms.some((keysym) => keysym.startsWith('dead_'))) {
            skip(`${name}: ${page.browser.engine} composes no dead key in a bare X session`);
            continue;
        }
        const expected = outputLines(output.split(/\s+/));
        for (const [at, keysym] of keysyms.entries()) {
            if (at > 0 && keysyms[at - 1].startsWith('dead_') && await page.browser.x.needsShift(keysym))
                expected.splice(expected.lastIndexOf(specialEchoLine(112)), 1);
            await page.type(keysym);
        }
        await page.expectLines(expected, name);
    }
    await page.expectNoFurtherOutput();
}, { layout: 'pt' });

// What a browser's input method hands the page, as Chromium's protocol gives it: a composition
// and the text it commits, or text inserted as a phone's keyboard sends it. Each character with
// a Latin-1 byte is typed as that byte; one without is not handed over, as on X. Each: what it
// is, the composition's steps, the text committed, and the bytes echoed.
const inputMethodTexts = [
    ['a dead key and its letter', ['´'], 'é', [0xe9]],
    ['a dead key and a capital', ['`'], 'À', [0xc0]],
    ['a dead key and a letter it does not take: both', ['´'], '´b', [0xb4, 0x62]],
    ['a composed letter beyond Latin-1', ['^'], 'ŝ', []],
    ['a word from a phone\'s keyboard', [], 'olá', [0x6f, 0x6c, 0xe1]],
    ['a letter beyond Latin-1 among others', [], 'a€ç', [0x61, 0xe7]],
];

test('KeyEcho.WhatAnInputMethodHandsThePageEchoesEachLatin1Letter', async (page) => {
    await page.started();
    for (const [what, steps, text, bytes] of inputMethodTexts) {
        await page.browser.inputMethod(steps, text);
        await page.expectLines(bytes.map(keyEchoLine), what);
    }
    await page.expectNoFurtherOutput();
}, {}, ['chromium']);

// AltGr as browsers on Windows report it: Ctrl and Alt, then the character with both held. On a
// Portuguese keyboard AltGr+8, +2, +9 and +7 are [, @, ] and {: each echoes as itself, after the
// two modifiers' own lines, and never as the control byte Ctrl would make of it (AltGr+8 would
// be ESC, and end the run).
test('KeyEcho.ACharacterWithCtrlAndAltHeldIsAltGrsAndEchoesAsItself', async (page) => {
    await page.started();
    for (const [character, digit] of [['[', 8], ['@', 2], [']', 9], ['{', 7]]) {
        await page.browser.typeDomKey({ key: character, code: `Digit${digit}`, keyCode: 48 + digit }, ['Control_L', 'Alt_R']);
        await page.expectLines([specialEchoLine(114), specialEchoLine(117), keyEchoLine(character.charCodeAt(0))], `AltGr+${digit}`);
    }
    checkEqual('', await page.statusText(), 'the page\'s word on the run');
    await page.type('a');
    await page.expectLines([keyEchoLine(97)], 'a key after them');
    await page.expectNoFurtherOutput();
}, {}, ['chromium']);
