// The mouse and touch: each button turning the figure about its axis, the echo of every button
// and of the wheel, and a phone's screen and fingers.
import { writeFileSync } from 'node:fs';

import { check, checkEqual } from '../core.mjs';
import { failedProbes, isNear, mouseEchoLine, probeTable, specialEchoLine } from '../expected.mjs';
import { test } from '../runner.mjs';

const axisButtons = [['X', 'left', 0, 'red X axis'], ['Y', 'middle', 1, 'green Y axis'], ['Z', 'right', 2, 'small Z cube over the centre']];

for (const [axis, button, glutButton, stays] of axisButtons) {
    test(`Rotation.About${axis}StartsWithItsButtonAndStopsWhereItIs`, async (page) => {
        await page.started();
        await page.click(button, 300, 320);
        await page.expectLines([mouseEchoLine(glutButton, 0, 300, 320), mouseEchoLine(glutButton, 1, 300, 320)], 'the press and release');
        await page.waitUntilMoving(`turning about ${axis}`);
        await page.click(button, 60, 90);
        await page.expectLines([mouseEchoLine(glutButton, 0, 60, 90), mouseEchoLine(glutButton, 1, 60, 90)], 'the second press and release');
        const still = await page.waitUntilStill(`stopped about ${axis}`);
        check(failedProbes(still, probeTable('default_frame_probes.txt')).length > 0, 'the figure stopped where it began');
        // The axis turned about stays where it was.
        checkEqual([], failedProbes(still, probeTable('default_frame_probes.txt').filter((p) => p.what === stays)), `the ${axis} axis moved`);
        await page.expectNoFurtherOutput();
    });
}

test('Rotation.AnotherButtonSwitchesTheAxisAndTheSameButtonStops', async (page) => {
    await page.started();
    await page.click('left', 10, 10);
    await page.expectLines([mouseEchoLine(0, 0, 10, 10), mouseEchoLine(0, 1, 10, 10)], 'the left button');
    await page.waitUntilMoving('about X');
    await page.click('middle', 390, 10);
    await page.expectLines([mouseEchoLine(1, 0, 390, 10), mouseEchoLine(1, 1, 390, 10)], 'the middle button');
    await page.waitUntilMoving('about Y, switched without a pause');
    await page.click('middle', 390, 390);
    await page.expectLines([mouseEchoLine(1, 0, 390, 390), mouseEchoLine(1, 1, 390, 390)], 'the middle button again');
    const filled = await page.waitUntilStill('stopped about Y');
    await page.expectNoFurtherOutput();
    // The picture of the page in docs/web.md: the figure turned, the console beneath.
    if (page.browser.engine === 'chromium') {
        const { height } = await page.evaluate(`(() => { const r = document.getElementById('console').getBoundingClientRect(); return { height: r.bottom + 16 }; })()`);
        writeFileSync('exemplo-web-page.png', await page.browser.screenshot({ x: 0, y: 0, width: 800, height: Math.ceil(height) }));
    }
    // Turned about two axes, every face's outline shows each of its edges, the one that closes
    // it included: wherever two colours meet in the filled frame, the outlined one is lit.
    await page.type('F3');
    await page.expectLines([specialEchoLine(3)], 'F3 echoed');
    const outlined = await page.waitUntilStill('the turned figure outlined');
    const unlit = edgesNotOutlined(filled, outlined);
    checkEqual([], unlit.slice(0, 8), `edges of the filled frame with no outline near them (${unlit.length} in all, the first shown)`);
    await page.expectNoFurtherOutput();
});

// The places where two colours meet in a filled frame with no lit pixel of the outlined frame
// of the same view within a pixel: an edge that the outlines left out.
function edgesNotOutlined(filled, outlined) {
    const black = [0, 0, 0];
    const litNear = (x, y) => {
        for (let dy = -1; dy <= 1; ++dy)
            for (let dx = -1; dx <= 1; ++dx) {
                const colour = outlined.at(x + dx, y + dy);
                if (colour !== null && !isNear(colour, black))
                    return true;
            }
        return false;
    };
    const unlit = [];
    for (let y = 0; y + 1 < filled.height; ++y)
        for (let x = 0; x + 1 < filled.width; ++x) {
            const here = filled.at(x, y);
            if ((!isNear(filled.at(x + 1, y), here) || !isNear(filled.at(x, y + 1), here)) && !litNear(x, y))
                unlit.push([x, y]);
        }
    return unlit;
}

test('MouseEcho.EachButtonAndEachWayOfTheWheelIsEchoedOnPressAndReleaseWithThePointerPosition', async (page) => {
    await page.started();
    // As on the desktop: left 0, middle 1, right 2, back 7 and forward 8 (X's 8 and 9, one
    // lower); the wheel up is button 3, down 4, left 5 and right 6, each notch a press and a
    // release. Back and forward are tried in Chromium, whose protocol sends them as the page's
    // buttons 3 and 4: on X, Firefox gives the page nothing for them and WebKitGTK the left button.
    const buttons = [['left', 0, 10, 20], ['middle', 1, 123, 45], ['right', 2, 399, 0]];
    if (page.browser.engine === 'chromium')
        buttons.push(['back', 7, 50, 60], ['forward', 8, 70, 80]);
    for (const [button, glutButton, x, y] of buttons) {
        await page.click(button, x, y);
        await page.expectLines([mouseEchoLine(glutButton, 0, x, y), mouseEchoLine(glutButton, 1, x, y)], `the ${button} button`);
    }
    for (const [deltaX, deltaY, glutButton, x, y] of [[0, -120, 3, 0, 399], [0, 120, 4, 200, 200], [-120, 0, 5, 30, 300], [120, 0, 6, 300, 30]]) {
        await page.wheel(x, y, deltaX, deltaY);
        await page.expectLines([mouseEchoLine(glutButton, 0, x, y), mouseEchoLine(glutButton, 1, x, y)], `the wheel (${deltaX}, ${deltaY})`);
    }
    await page.expectNoFurtherOutput();
});

// A button pressed over the picture and released beyond it: the release still comes, where
// the pointer is, in the picture's own pixels (past 399), as X reports it to the window that
// had the press.
test('MouseEcho.AButtonReleasedBeyondThePictureIsEchoedWhereItWasReleased', async (page) => {
    await page.started();
    for (const [button, glutButton] of [['left', 0], ['middle', 1], ['right', 2]]) {
        await page.mouse('move', 390, 200);
        await page.mouse('press', 390, 200, button);
        await page.mouse('move', 500, 210);
        await page.mouse('release', 500, 210, button);
        await page.expectLines([mouseEchoLine(glutButton, 0, 390, 200), mouseEchoLine(glutButton, 1, 500, 210)], `the ${button} button`);
    }
    // A click on the page beyond the picture may take the keyboard from it: once the page has had
    // the release, the keyboard goes back to the picture for the marker key that ends the check.
    await page.actAndWaitForThePage(async () => {
        await page.mouse('move', 500, 210);
        await page.mouse('press', 500, 210, 'left');
        await page.mouse('release', 500, 210, 'left');
    }, 'mouseup');
    await page.focusThePicture();
    await page.expectNoFurtherOutput('a click beyond the picture');
});

test('MouseEcho.TheWheelIsEchoedButLeavesTheFigureAtRest', async (page) => {
    await page.started();
    for (const [deltaY, glutButton] of [[-120, 3], [120, 4]]) {
        await page.wheel(250, 150, 0, deltaY);
        await page.expectLines([mouseEchoLine(glutButton, 0, 250, 150), mouseEchoLine(glutButton, 1, 250, 150)], `the wheel (${deltaY})`);
    }
    const still = await page.waitUntilStill('after the wheel');
    checkEqual([], failedProbes(still, probeTable('default_frame_probes.txt')), 'the wheel set the figure moving');
    await page.expectNoFurtherOutput();
});


const phone = (width) => ({ width, height: 844, mobile: true, touch: true });

// A phone's screen narrower than the picture and its margins: the page fits its width, the
// picture shrinks to it, square, and still draws its 400×400 pixels.
for (const width of [320, 390]) {
    test(`Phone.At${width}PxWideThePageFitsAndShowsTheWholePicture`, async (page) => {
        await page.started();
        const fit = await page.evaluate(`(() => { const box = document.getElementById('canvas').getBoundingClientRect();
            return { pageWidth: document.documentElement.scrollWidth, viewport: window.innerWidth,
                     left: box.left, right: box.right, width: box.width, height: box.height }; })()`);
        checkEqual(width, fit.viewport, 'the viewport');
        check(fit.pageWidth <= width, `the page is ${fit.pageWidth} px wide on a screen of ${width}: it scrolls sideways`);
        check(fit.left >= 0 && fit.right <= width, `the picture runs off the screen: ${JSON.stringify(fit)}`);
        check(fit.width < 400 && Math.abs(fit.width - fit.height) < 0.01, `the picture is not scaled down, square: ${JSON.stringify(fit)}`);
        checkEqual([400, 400], await page.evaluate(`(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; })()`), 'the canvas\'s own pixels');
        await page.evaluate('window.scrollTo(100, 0)');
        checkEqual(0, await page.evaluate('window.scrollX'), 'the page scrolled sideways');
        if (width === 390) {
            // The README's picture of the page on a phone.
            const height = await page.evaluate(`Math.ceil(document.getElementById('console').getBoundingClientRect().bottom + 8)`);
            writeFileSync('exemplo-web-phone.png', await page.browser.screenshot({ x: 0, y: 0, width, height: Math.min(height, 844) }));
        }
        await page.expectNoFurtherOutput();
    }, phone(width), ['chromium']);
}

test('Phone.ATapIsTheLeftButtonAtTheProgramsOwnPixelAndTurnsTheFigure', async (page) => {
    await page.started();
    // The corners and a point between: each is the program's pixel, 0 to 399, however small
    // the picture is shown. Three taps: turning, stopped, turning.
    for (const [x, y] of [[0, 0], [399, 399], [300, 100]]) {
        const point = await page.pagePointOf(x, y);
        await page.tap(point.x, point.y);
        await page.expectLines([mouseEchoLine(0, 0, x, y), mouseEchoLine(0, 1, x, y)], `a tap on the program's pixel (${x}, ${y})`);
    }
    await page.waitUntilMoving('turning about X after a tap');
    // A long press is the button held, and no menu; a double tap neither zooms nor scrolls.
    await page.evaluate(`window.menusShown = 0; document.addEventListener('contextmenu', (event) => { if (!event.defaultPrevented) ++window.menusShown; })`);
    const centre = await page.pagePointOf(200, 200);
    await page.tap(centre.x, centre.y, 1200);
    await page.expectLines([mouseEchoLine(0, 0, 200, 200), mouseEchoLine(0, 1, 200, 200)], 'a long press');
    await page.tap(centre.x, centre.y);
    await page.tap(centre.x, centre.y);
    await page.expectLines([mouseEchoLine(0, 0, 200, 200), mouseEchoLine(0, 1, 200, 200), mouseEchoLine(0, 0, 200, 200), mouseEchoLine(0, 1, 200, 200)], 'a double tap');
    checkEqual({ menus: 0, zoom: 1, scrollY: 0 }, await page.evaluate(`({ menus: window.menusShown, zoom: window.visualViewport.scale, scrollY: window.scrollY })`),
        'the browser\'s own reactions to a long press and a double tap');
    // The keys' element has the focus, and asks for no on-screen keyboard.
    checkEqual({ focused: 'picture-keys', inputMode: 'none' }, await page.evaluate(`({ focused: document.activeElement.id, inputMode: document.activeElement.inputMode })`),
        'the element a tap gives the focus');
    await page.expectNoFurtherOutput();
}, phone(390), ['chromium']);

// Touches beyond a single tap, on a phone's screen: the first finger down is the left button until
// it lifts, whatever other fingers do meanwhile, and a touch the browser takes over still lets
// the button go. Each: what it is, its steps (what the fingers do, each finger a program's pixel
// and an id) and the lines it must give.
const gestures = [
    ['a second finger lands and lifts while the first is down', [['start', [[100, 300, 1]]], ['start', [[300, 100, 2]]],
        ['end', [[300, 100, 2]]], ['end', [[100, 300, 1]]]], [[0, 100, 300], [1, 100, 300]]],
    ['the first finger lifts before the second', [['start', [[120, 80, 1]]], ['start', [[280, 320, 2]]],
        ['end', [[120, 80, 1]]], ['end', [[280, 320, 2]]]], [[0, 120, 80], [1, 120, 80]]],
    ['a finger moves and lifts where it went', [['start', [[50, 60, 1]]], ['move', [[250, 260, 1]]], ['end', [[250, 260, 1]]]],
        [[0, 50, 60], [1, 250, 260]]],
    ['two fingers land at once, spread apart and lift', [['start', [[180, 180, 1], [220, 220, 2]]],
        ['move', [[80, 80, 1], [320, 320, 2]]], ['end', [[80, 80, 1], [320, 320, 2]]]], [[0, 180, 180], [1, 80, 80]]],
    ['the browser takes the touch over', [['start', [[200, 350, 1]]], ['cancel', []]], [[0, 200, 350], [1, 200, 350]]],
];

test('Phone.TheFirstFingerIsTheLeftButtonUntilItLiftsOrTheBrowserTakesItOver', async (page) => {
    await page.started();
    for (const [what, steps, lines] of gestures) {
        for (const [kind, fingers] of steps) {
            const points = [];
            for (const [x, y, id] of fingers)
                points.push({ ...await page.pagePointOf(x, y), id });
            await page.browser.touches(kind, points);
        }
        await page.expectLines(lines.map(([state, x, y]) => mouseEchoLine(0, state, x, y)), what);
    }
    checkEqual({ zoom: 1, scrollX: 0, scrollY: 0 }, await page.evaluate(`({ zoom: window.visualViewport.scale, scrollX: window.scrollX, scrollY: window.scrollY })`),
        'the browser\'s own reactions to two fingers');
    await page.expectNoFurtherOutput();
}, phone(390), ['chromium']);
