// The page's Content-Security-Policy: it holds the whole run, served and from disk, and refuses
// code written into the page.
import { checkEqual } from '../core.mjs';
import { keyEchoLine, specialEchoLine } from '../expected.mjs';
import { forgetTheCasesOwnRefusals, test } from '../runner.mjs';

// Code the policy must refuse: a string run as code, a script written into the page, and a
// handler written as an attribute. Each sets a mark where it runs. Tried from a timer of the
// page's own: the drivers' protocols run their own code past the policy.
const refusedByThePolicy = `new Promise((done) => setTimeout(() => {
    const ran = [];
    try {
        eval('window.exemploRan = true');
        ran.push('eval');
    } catch {
        // Refused.
    }
    const script = document.createElement('script');
    script.textContent = 'window.exemploInline = true';
    document.body.appendChild(script);
    if (window.exemploInline)
        ran.push('an inline script');
    const image = document.createElement('img');
    image.setAttribute('onerror', 'window.exemploHandler = true');
    image.src = 'no-such-image.png';
    document.body.appendChild(image);
    setTimeout(() => done(window.exemploHandler ? [...ran, 'a handler attribute'] : ran), 200);
}, 0))`;

for (const [where, screen] of [['Served', { fresh: true }], ['FromDisk', { fromDisk: true }]]) {
    test(`Policy.HoldsTheWholeRun${where}AndRefusesCodeWrittenIntoThePage`, async (page) => {
        await page.started();
        await page.type('p');
        await page.expectLines([keyEchoLine(112)], 'p echoed');
        await page.takeLines(3);
        await page.type('F3');
        await page.waitUntil(async () => (await page.allLines()).slice(page.cursor).includes(specialEchoLine(3)), 'F3 echoed');
        checkEqual([], await page.evaluate(refusedByThePolicy), 'code the policy let run');
        // Chromium says nothing of eval refused from disk; the image asked for is not there.
        await forgetTheCasesOwnRefusals(page, 2);
        if (where === 'Served') {
            const policy = (await page.evaluate(`document.querySelector('meta[http-equiv="Content-Security-Policy"]').content`));
            for (const file of ['', 'page.js', 'exemplo.js', 'service-worker.js']) {
                const answer = await fetch(new URL(file, page.url));
                checkEqual(policy, answer.headers.get('content-security-policy'), `the policy the server sends with /${file}`);
            }
        }
    }, screen);
}
