// The one runner of the browser tests' scripts: how a case is listed for CTest, started, timed,
// failed with its name (and, for a page case, the page as it was and the frames it kept), and
// cleaned up. A script registers its cases with `test` and hands the command line to
// `runPageCases` (the page cases, one engine's browser at a time) or `runPlainCases` (the
// harness's own tests and the server's, which need no browser).
//   node SCRIPT --list [ENGINE]     the cases (that ENGINE runs), one a line
//   node SCRIPT [ENGINE] CASE       runs one; exit status 0 passed, 1 failed, 2 no such case,
//                                   77 skipped
//   node SCRIPT --start ENGINE, --stop ENGINE
//                                   the process that keeps ENGINE's browser from case to case
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

import { BrowserKeeper, caseLaunchKey } from './browser_keeper.mjs';
import { runByService, serveCases, startCaseService, stopCaseService } from './case_service.mjs';
import { Failure, checkEqual, withTimeout } from './core.mjs';
import { engines } from './expected.mjs';
import { ExemploPage } from './page.mjs';

const cases = new Map();

// A case: its body, given the page (a page case) or nothing; for a page case the browser it
// needs if not the usual one (`screen`, see ExemploPage.open) and the engines that can run it,
// where not all can.
export function test(name, body, screen = {}, only = engines) {
    if (cases.has(name))
        throw new Error(`two cases named ${name}`);
    cases.set(name, { body, screen, only });
}

// What the running case says beside its result: a line of its own, a part it passed over and why,
// a frame it kept (a PNG, written beside the log and named after the case).
let running = null;
export function note(line) {
    running.say('out', line);
}
export function skip(reason) {
    running.skipped.push(reason);
}
export function keepFrame(label, png) {
    const file = `${running.engine ? `${running.engine}.` : ''}${running.name}.${label}.png`;
    writeFileSync(file, png);
    running.kept.push(`${process.cwd()}/${file}`);
}

// Runs one case through `body`, which does the case's own setting up and its checks; says how
// it went and how long it took through `say` (a stream's name, then a line); gives its status.
async function timed(engine, name, say, body) {
    const started = Date.now();
    running = { engine, name, say, skipped: [], kept: [] };
    let status = 0;
    try {
        await body();
    } catch (error) {
        status = error?.skipped ? 77 : 1;
        if (status === 1)
            say('error', error instanceof Failure ? `FAILED: ${error.message}` : error?.stack ?? String(error));
        else
            say('out', `skipped: ${error.message}`);
    }
    for (const file of running.kept)
        say(status === 0 ? 'out' : 'error', `Kept: ${file}`);
    for (const reason of running.skipped)
        say('out', `skipped: ${reason}`);
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    if (status === 0)
        say('out', `passed: ${engine ? `${engine} ` : ''}${name} in ${seconds} s`);
    running = null;
    return status;
}

// A case passed over whole, where what it needs is not here: exit status 77, which CTest counts
// as skipped.
export class Skipped extends Error {
    constructor(reason) {
        super(reason);
        this.skipped = true;
    }
}

// What a page case may not leave behind, whatever it checked itself: an error thrown in the
// page, or a refusal of the page's Content-Security-Policy in the browser's console (where the
// engine's protocol shows the console).
export function policyViolations(page) {
    return (page.browser.consoleErrors || []).filter((line) => /Content.Security.Policy/i.test(line));
}

// Where the engine's protocol shows the console, waits for the browser to report `count` of the
// policy's refusals that a case provoked, then forgets them, and what else the console said
// meanwhile (a file the case asked for that is not there), as the case's own.
export async function forgetTheCasesOwnRefusals(page, count) {
    if (!page.browser.consoleErrors)
        return;
    await page.waitUntil(() => policyViolations(page).length >= count, 'the browser to report what the policy refused');
    page.browser.consoleErrors.length = 0;
    page.errors.splice(0, page.errors.length, ...page.errors.filter((line) => !/Content.Security.Policy/i.test(line)));
}

// Where a page case's time went, in seconds from its start: the browser ready, the page loaded,
// the program's help read and its first frame seen (where the case waited for them), the end.
function caseTimes(times) {
    const at = (time) => (time === undefined ? '–' : ((time - times.began) / 1000).toFixed(1));
    return `browser ${at(times.browser)}, page ${at(times.loaded)}, help ${at(times.help)}, first frame ${at(times.firstFrame)}, end ${at(Date.now())} s`;
}

async function runPage(engine, name, say, browsers = null) {
    const found = cases.get(name);
    if (!found || !found.only.includes(engine)) {
        say('error', `no case named ${name} for ${engine}`);
        return 2;
    }
    let page = null;
    const status = await timed(engine, name, say, async () => {
        let keep = false;
        try {
            page = await ExemploPage.open(engine, found.screen, browsers);
            if (page.notPutBack)
                note(`a new page: the one kept was not back to its first state (${page.notPutBack})`);
            await found.body(page);
            say('out', `times (${page.reused ? 'a page put back' : 'a new page'}): ${caseTimes(page.times)}`);
            checkEqual([], page.errors.filter((e) => !/ExitStatus/.test(e)), 'errors thrown in the page');
            checkEqual([], policyViolations(page), 'what the page\'s policy refused, in the browser\'s console');
            keep = browsers !== null && await page.keepable();
        } catch (error) {
            try {
                const file = `${engine}.${name}.png`;
                writeFileSync(file, await withTimeout(page.browser.screenshot({ x: 0, y: 0, width: 800, height: 900 }), 'a screenshot', 10000));
                running.kept.push(`${process.cwd()}/${file} (the page as it was)`);
            } catch {
                // The browser is gone too.
            }
            throw error;
        } finally {
            if (keep)
                browsers.keepPage(page);
            else
                await page?.close();
        }
    });
    return status;
}

const sayHere = (stream, line) => (stream === 'error' ? console.error(line) : console.log(line));

// The command line of a script of page cases (`entry`, its own path, which the fixture's process
// runs again).
export async function runPageCases(entry) {
    const [first, second] = process.argv.slice(2);
    if (first === '--list') {
        // The cases that share a browser's launch side by side, the usual launch's first: the
        // browser kept for one case then serves the next, where each change of launch starts one
        // anew (tests/web/CMakeLists.txt keeps this order in CTest's runs).
        const usual = caseLaunchKey(second, {});
        const listed = [...cases].filter(([, found]) => found.only.includes(second))
            .map(([name, found]) => ({ name, key: caseLaunchKey(second, found.screen) }));
        const keys = [usual, ...new Set(listed.map((c) => c.key).filter((key) => key !== usual))];
        console.log(keys.flatMap((key) => listed.filter((c) => c.key === key).map((c) => c.name)).join('\n'));
    } else if (first === '--start') {
        process.exitCode = await startCaseService(second, fileURLToPath(entry));
    } else if (first === '--stop') {
        process.exitCode = await stopCaseService(second);
    } else if (first === '--serve') {
        // One browser kept from case to case; after a case that failed, a new one.
        const browsers = new BrowserKeeper();
        await serveCases(second, async (name, say) => {
            const caseNumber = browsers.caseStarted();
            const status = await runPage(second, name, say, browsers);
            if (status !== 0)
                await browsers.closeAfter(caseNumber);
            return status;
        }, browsers);
    } else {
        process.exitCode = await runByService(first, second, sayHere) ?? await runPage(first, second, sayHere);
    }
}

// The command line of a script of plain cases; `run(body)` gives each what it needs.
export async function runPlainCases(run = (body) => body()) {
    const [name] = process.argv.slice(2);
    if (name === '--list') {
        console.log([...cases.keys()].join('\n'));
    } else if (!cases.has(name)) {
        console.error(`no case named ${name}`);
        process.exitCode = 2;
    } else {
        process.exitCode = await timed(null, name, sayHere, () => run(cases.get(name).body));
    }
}
