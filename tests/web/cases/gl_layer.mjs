// The GL layer's errors, where WebGL can be made to give one: a shader that does not build.
import { check, checkEqual } from '../core.mjs';
import { expectedHelpLines, keyEchoLine, specialEchoLine } from '../expected.mjs';
import { test } from '../runner.mjs';

// WebGL given a fragment shader it cannot build, as a driver might refuse one.
const breakTheFragmentShader = `(() => {
    const shaderSource = WebGLRenderingContext.prototype.shaderSource;
    WebGLRenderingContext.prototype.shaderSource = function (shader, source) {
        return shaderSource.call(this, shader, source.replace('gl_FragColor', 'no_such_output'));
    };
})();`;

test('Layer.AShaderThatDoesNotBuildIsSaidOnceAndTheRunGoesOn', async (page) => {
    await page.expectLines(expectedHelpLines(), 'the help at start');
    // The program goes on without a picture: its keys echoed and handled, its clock ticking and
    // each tick's frame drawing again, in other modes too.
    for (const [keysym, echo] of [['F3', specialEchoLine(3)], ['minus', keyEchoLine(45)], ['F4', specialEchoLine(4)]]) {
        await page.type(keysym);
        await page.expectLines([echo], `${keysym} echoed`);
        await page.showFrames(2);
    }
    const said = page.browser.consoleErrors.filter((line) => line.startsWith('Exemplo\'s GL layer: '));
    checkEqual(2, said.length, `what the layer said: ${JSON.stringify(said)}`);
    check(/^Exemplo's GL layer: a shader did not build: nothing is drawn\. .*no_such_output/s.test(said[0]), `the shader's error: ${said[0]}`);
    check(/^Exemplo's GL layer: the shader program did not link: nothing is drawn\./.test(said[1]), `the program's error: ${said[1]}`);
    const frame = await page.capture();
    for (let y = 0; y < frame.height; ++y)
        for (let x = 0; x < frame.width; ++x)
            check(frame.at(x, y).every((channel) => channel === 0), `the canvas is not black at ${x}, ${y}`);
    checkEqual([], page.errors, 'errors thrown in the page');
}, { beforeLoad: breakTheFragmentShader }, ['chromium', 'firefox']);
