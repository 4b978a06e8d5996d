// The frames: the polygon modes, each frame against the desktop program's pixel for pixel, and the
// cube's sizes to their limits.
import { check, checkEqual } from '../core.mjs';
import { DesktopProgram } from '../drivers/desktop_program.mjs';
import { colours, expectedHelpLines, failedProbes, isNear, keyEchoLine, probeTable, sizeProbes, specialEchoLine, ViewMap } from '../expected.mjs';
import { writePng } from '../png.mjs';
import { keepFrame, note, test } from '../runner.mjs';

test('PolygonMode.F3OutlinesF4PointsSurviveAResetAndF2FillsAgain', async (page) => {
    await page.started();
    for (const [keysym, code, table] of [['F3', 3, 'outline_probes.txt'], ['F4', 4, 'point_probes.txt']]) {
        await page.type(keysym);
        await page.expectLines([specialEchoLine(code)], `${keysym} echoed`);
        await page.waitForProbes(probeTable(table), `${keysym}'s frame`);
        await page.type('i');
        await page.expectLines([keyEchoLine(105)], 'i echoed');
        const still = await page.waitUntilStill('after the reset');
        checkEqual([], failedProbes(still, probeTable(table)), `the reset changed ${keysym}'s mode`);
        await page.type('F2');
        await page.expectLines([specialEchoLine(2)], 'F2 echoed');
        await page.waitForProbes(probeTable('default_frame_probes.txt'), 'the filled faces again');
    }
    await page.expectNoFurtherOutput();
});

// The page's frame against the desktop program's, drawn by Mesa in an X server of its own in
// the same run: pixels whose colours differ, by more than the probes' tolerance in a channel.
function differingPixels(pageFrame, desktopFrame) {
    const differing = [];
    for (let y = 0; y < desktopFrame.height; ++y) {
        for (let x = 0; x < desktopFrame.width; ++x) {
            if (!isNear(pageFrame.at(x, y), desktopFrame.at(x, y)))
                differing.push([x, y]);
        }
    }
    return differing;
}

// Both frames and their difference (white where they differ, the desktop's dimmed elsewhere),
// kept beside the log as the case's frames.
function keepFrames(state, pageFrame, desktopFrame, differing) {
    const { width, height } = desktopFrame;
    const picture = (colourAt) => {
        const pixels = Buffer.alloc(width * height * 3);
        for (let y = 0; y < height; ++y)
            for (let x = 0; x < width; ++x)
                pixels.set(colourAt(x, y).map((c) => Math.round(255 * c)), 3 * (y * width + x));
        return writePng({ width, height, channels: 3, pixels });
    };
    const marked = new Set(differing.map(([x, y]) => y * width + x));
    const files = {
        page: picture((x, y) => pageFrame.at(x, y) || [0, 0, 0]),
        desktop: picture((x, y) => desktopFrame.at(x, y)),
        difference: picture((x, y) => (marked.has(y * width + x) ? [1, 1, 1] : desktopFrame.at(x, y).map((c) => c / 4))),
    };
    for (const [what, png] of Object.entries(files))
        keepFrame(`frame-${state.replace(/\W+/g, '-')}.${what}`, png);
}

// Mesa 25 draws a few pixels of the smoothed lines and points otherwise than Mesa 22.3 does,
// which the page follows: a few pixels of a frame may differ, no more.
const differingPixelsAllowed = 16;

// The page and the desktop program given the same keys, each frame compared whole after each
// row's keys: the smoothed lines and points of every mode, at five sizes of the cube. A reset
// keeps the mode and brings the size back. At 1.1 and 0.9 the small cubes' corners fall off
// the pixel corners, where a smoothed point's square reaches pixels beyond its disc.
const presses = (count, keysym, echoes) => Array(count).fill([keysym, echoes]);
// At 0.9 the small X cube's top left corner is 5.4 pixels from its centre at (4, 0), at
// (354.6, 194.6): its point's square reaches four pixels, and the one whose centre lies 0.9 of
// a pixel away each way is beyond the point's disc. Probed in each frame alone, so that a
// disc lost by both still fails.
const discProbes = (() => {
    const view = new ViewMap(400, 400);
    const x = Math.floor(view.cornerX(4 - 0.135)), y = Math.floor(view.cornerY(0.135));
    return [
        { what: 'the small X cube\'s top left point, at its corner', x, y, colour: colours.red },
        { what: 'the small X cube\'s top left point, right', x: x + 1, y, colour: colours.red },
        { what: 'the small X cube\'s top left point, below', x, y: y + 1, colour: colours.red },
        { what: 'the small X cube\'s top left point, beyond its disc', x: x + 1, y: y + 1, colour: colours.black },
    ];
})();
test('Frame.EqualsTheDesktopProgramsPixelForPixelInEveryModeAndSize', async (page) => {
    const program = process.env.EXEMPLO_DESKTOP_PROGRAM;
    check(program, 'EXEMPLO_DESKTOP_PROGRAM names no desktop program');
    await page.started();
    const desktop = await DesktopProgram.start(program, expectedHelpLines());
    try {
        const shifted = (byte) => [specialEchoLine(112), keyEchoLine(byte)];
        for (const [state, keys, probes = []] of [
            ['at start', []],
            ['F3', [['F3', [specialEchoLine(3)]]]],
            ['F3 after one +', presses(1, 'plus', shifted(43))],
            ['F3 after five +', presses(4, 'plus', shifted(43))],
            ['F4 after five +', [['F4', [specialEchoLine(4)]]]],
            ['F4', [['i', [keyEchoLine(105)]]]],
            ['F4 after one -', presses(1, 'minus', [keyEchoLine(45)]), discProbes],
            ['F4 after five -', presses(4, 'minus', [keyEchoLine(45)])],
        ]) {
            for (const [keysym, echoes] of keys) {
                await page.type(keysym);
                await page.expectLines(echoes, `${keysym} echoed`);
                await desktop.type(keysym, echoes.length);
            }
            const pageFrame = await page.waitUntilStill(state);
            const desktopFrame = await desktop.stillFrame();
            for (const [side, frame] of [['page', pageFrame], ['desktop program', desktopFrame]])
                checkEqual([], failedProbes(frame, probes), `${state}: the ${side}'s frame`);
            const differing = differingPixels(pageFrame, desktopFrame);
            note(`${state}: ${differing.length} of ${400 * 400} pixels differ from the desktop's`);
            if (differing.length <= differingPixelsAllowed)
                continue;
            keepFrames(state, pageFrame, desktopFrame, differing);
            const first = differing.slice(0, 8).map(([x, y]) => `(${x}, ${y}) page ${pageFrame.at(x, y)} desktop ${desktopFrame.at(x, y)}`);
            check(false, `${state}: ${differing.length} pixels differ from the desktop program's frame, more than ${differingPixelsAllowed}; ` +
                `the first: ${first.join('; ')}. The frames and their difference are kept (below)`);
        }
    } finally {
        await desktop.close();
    }
});

for (const [name, keysym, byte, shifted, step, presses, limit] of [
    ['TenPlusesReachTwo', 'plus', 43, true, (s) => (s < 2 ? Math.fround(s + 0.1) : s), 10, Math.fround(2.0000002)],
    ['SevenMinusesReachPointThree', 'minus', 45, false, (s) => (s > 0.3 ? Math.fround(s - 0.1) : s), 7, Math.fround(0.29999992)],
]) {
    test(`CubeSize.${name}`, async (page) => {
        await page.started();
        const echo = [...(shifted ? [specialEchoLine(112)] : []), keyEchoLine(byte)];
        let size = 1;
        for (let press = 1; press <= presses; ++press) {
            size = step(size);
            await page.type(keysym);
            await page.expectLines(echo, `press ${press} echoed`);
            await page.waitForProbes(sizeProbes(size), `the cube's size after press ${press}`);
        }
        checkEqual(limit, size, 'the size at the limit');
        await page.type(keysym);
        await page.expectLines(echo, 'the press past the limit echoed');
        const still = await page.waitUntilStill('past the limit');
        checkEqual([], failedProbes(still, sizeProbes(size)), 'the size past the limit');
        await page.expectNoFurtherOutput();
    });
}
