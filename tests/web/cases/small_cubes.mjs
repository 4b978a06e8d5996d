// The small cubes: their trace to the last digit, and the resets that stop everything and bring
// back the first frame.
import { checkEqual } from '../core.mjs';
import { failedProbes, keyEchoLine, mouseEchoLine, probeTable, specialEchoLine, tracePath } from '../expected.mjs';
import { test } from '../runner.mjs';

test('SmallCubes.OneFullCycleTracesEveryTickExactlyThenStartsOver', async (page) => {
    await page.started();
    await page.type('p');
    await page.expectLines([keyEchoLine(112)], 'p echoed');
    const lines = await page.takeLines(65);
    checkEqual(tracePath(65), lines, 'the trace');
    checkEqual(['4.000000', '3.900000', '1.000002', '###0.900002', '###3.900000', '4.000000', '3.900000'],
        [0, 1, 30, 31, 61, 62, 63].map((i) => lines[i]), 'the turning points');
    await page.type('p');
    // Ticks may come before the echo; none after it.
    const tail = await page.takeLinesUntil(keyEchoLine(112), 'p echoed, stopping the cubes');
    checkEqual(tracePath(65 + tail.length - 1).slice(65), tail.slice(0, -1), 'the trace before the stop');
    // The cubes stay where they stopped while ticks go by, and no trace line comes meanwhile.
    await page.waitUntilStill('the small cubes stopped');
    await page.expectNoFurtherOutput('no trace once stopped');
});

// Resetting while everything moves: the first frame again, and the trace stops.
for (const [name, keysym, echoes] of [
    ['LowerCaseI', 'i', [keyEchoLine(105)]],
    ['UpperCaseI', 'I', [specialEchoLine(112), keyEchoLine(73)]],
    ['F1', 'F1', [specialEchoLine(1)]],
]) {
    test(`Reset.${name}StopsEverythingAndBringsBackTheFirstFrame`, async (page) => {
        await page.started();
        await page.click('right', 30, 370);
        await page.expectLines([mouseEchoLine(2, 0, 30, 370), mouseEchoLine(2, 1, 30, 370)], 'the right button');
        for (let press = 0; press < 3; ++press) {
            await page.type('plus');
            await page.expectLines([specialEchoLine(112), keyEchoLine(43)], '+ echoed');
        }
        await page.type('p');
        await page.expectLines([keyEchoLine(112)], 'p echoed');
        await page.takeLines(3);
        await page.waitUntilMoving('turning and sliding');
        await page.type(keysym);
        const before = await page.takeLinesUntil(echoes[echoes.length - 1], 'the echo of the reset');
        checkEqual(echoes, before.filter((line) => !/^(###)?[0-9.]+$/.test(line)), 'the echo of the reset');
        const still = await page.waitUntilStill('after the reset');
        checkEqual([], failedProbes(still, probeTable('default_frame_probes.txt')), 'the first frame after the reset');
        await page.expectNoFurtherOutput();
    });
}
