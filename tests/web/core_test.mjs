// The harness's own core and runner, alone: the checks and what they say, the waits and their
// time-outs, and the runner's listing, statuses and reports, seen from a script of cases of its
// own run as CTest runs one.
//   node core_test.mjs --list      the cases, one a line
//   node core_test.mjs CASE        runs one; exit status 0 passed, 1 failed
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { startCaseService, stopCaseService } from './case_service.mjs';
import { Failure, check, checkEqual, poll, waitUntil, withTimeout } from './core.mjs';
import { XSession } from './drivers/x_session.mjs';
import { runPlainCases, test } from './runner.mjs';

// What `run` threw: its class and message, or null.
async function thrownBy(run) {
    try {
        await run();
    } catch (error) {
        return { failure: error instanceof Failure, message: error.message };
    }
    return null;
}

test('Checks.EqualValuesPassAndUnequalOnesSayBoth', async () => {
    checkEqual({ a: [1, 'x'] }, { a: [1, 'x'] }, 'equal values');
    check(await thrownBy(() => check(true, 'never said')) === null, 'a check that holds threw');
    checkEqual({ failure: true, message: 'what failed' }, await thrownBy(() => check(false, 'what failed')), 'a check that fails');
    checkEqual({ failure: true, message: 'the lines:\n  expected ["a","b"]\n  found    ["a"]' },
        await thrownBy(() => checkEqual(['a', 'b'], ['a'], 'the lines')), 'values that differ');
    // Order and kind count, as JSON shows them: a number is not its text.
    check(await thrownBy(() => checkEqual([1, 2], [2, 1], 'order')) !== null, 'values in another order passed');
    check(await thrownBy(() => checkEqual(1, '1', 'kind')) !== null, 'a number passed for its text');
});

test('Waits.EachGivesWhatItWaitedForOrNamesItOnceTheTimeIsUp', async () => {
    let asked = 0;
    checkEqual('there', await waitUntil(() => (++asked >= 3 ? 'there' : null), 'the third asking', 1000, 1), 'what waitUntil gives');
    checkEqual(3, asked, 'times asked');
    const started = Date.now();
    checkEqual({ failure: true, message: 'timed out waiting for nothing at all' },
        await thrownBy(() => waitUntil(() => false, 'nothing at all', 100, 5)), 'waitUntil on time-out');
    check(Date.now() - started < 5000, 'waitUntil waited far past its time');
    // What waitUntil's condition throws ends the wait at once; poll asks again, and says it.
    checkEqual({ failure: false, message: 'not answered' },
        await thrownBy(() => waitUntil(() => { throw new Error('not answered'); }, 'an answer', 1000)), 'waitUntil on an error');
    let tries = 0;
    checkEqual('up', await poll(() => { if (++tries < 3) throw new Error('not yet'); return 'up'; }, 'the server', 5000), 'what poll gives');
    checkEqual({ failure: false, message: 'timed out waiting for the server: refused' },
        await thrownBy(() => poll(() => { throw new Error('refused'); }, 'the server', 100)), 'poll on time-out');
    checkEqual('done', await withTimeout(Promise.resolve('done'), 'a promise'), 'withTimeout of a promise kept');
    checkEqual({ failure: false, message: 'timed out waiting for a promise never kept' },
        await thrownBy(() => withTimeout(new Promise(() => {}), 'a promise never kept', 50)), 'withTimeout of one never kept');
});

// A script of the runner's plain cases, run as CTest runs one: its status and what it wrote.
function runScript(folder, name) {
    const run = spawnSync(process.execPath, [join(folder, 'cases.mjs'), name], { encoding: 'utf8', cwd: folder });
    return { status: run.status, out: run.stdout, err: run.stderr };
}

test('Runner.ListsRunsTimesAndReportsEachCaseByName', async () => {
    const folder = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'exemplo-runner.'));
    try {
        const here = (file) => new URL(file, import.meta.url).href;
        writeFileSync(join(folder, 'cases.mjs'), `
import { check } from ${JSON.stringify(here('core.mjs'))};
import { Skipped, keepFrame, note, runPlainCases, skip, test } from ${JSON.stringify(here('runner.mjs'))};
test('Group.Passes', () => { note('a line of its own'); skip('a part passed over'); });
test('Group.FailsACheck', () => check(false, 'what failed'));
test('Group.Throws', () => { throw new Error('thrown'); });
test('Group.IsSkipped', () => { throw new Skipped('not here'); });
test('Group.KeepsAFrame', () => { keepFrame('state', Buffer.from('png')); check(false, 'and fails'); });
await runPlainCases();
`);
        const listed = spawnSync(process.execPath, [join(folder, 'cases.mjs'), '--list'], { encoding: 'utf8' }).stdout;
        checkEqual(['Group.Passes', 'Group.FailsACheck', 'Group.Throws', 'Group.IsSkipped', 'Group.KeepsAFrame'],
            listed.trim().split('\n'), 'the cases listed');
        const passes = runScript(folder, 'Group.Passes');
        checkEqual(0, passes.status, 'a case that passes');
        check(/^a line of its own\nskipped: a part passed over\npassed: Group\.Passes in \d+\.\d s\n$/.test(passes.out), `what it said: ${passes.out}`);
        const fails = runScript(folder, 'Group.FailsACheck');
        checkEqual([1, 'FAILED: what failed\n'], [fails.status, fails.err], 'a failed check, said by name alone');
        const throws = runScript(folder, 'Group.Throws');
        check(throws.status === 1 && /^Error: thrown\n\s+at /.test(throws.err), `an error thrown: ${throws.status} ${throws.err}`);
        const skipped = runScript(folder, 'Group.IsSkipped');
        checkEqual([77, 'skipped: not here\n'], [skipped.status, skipped.out], 'a case skipped whole');
        const kept = runScript(folder, 'Group.KeepsAFrame');
        checkEqual([1, `FAILED: and fails\nKept: ${join(folder, 'Group.KeepsAFrame.state.png')}\n`], [kept.status, kept.err], 'a frame kept by a failing case');
        checkEqual(2, runScript(folder, 'Group.NoSuchCase').status, 'a case that is not there');
    } catch (error) {
        // This case runs under the runner it tests, which may be what hides a failure: it
        // fails past the runner, at once.
        console.error(`FAILED: ${error.message}`);
        rmSync(folder, { recursive: true, force: true });
        process.exit(1);
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
});

// Each page case's test, run_case.sh, asks the engine's long-lived process to run its case: a
// stand-in process here, with cases that pass, fail and are skipped, says what each said with
// its status; a request without the run's token gets nothing; with no process, the case goes to
// web_test.mjs.
test('Service.EachCaseIsRunByTheEnginesProcessAndSaysItsLinesAndStatus', async () => {
    const folder = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'exemplo-service.'));
    const service = process.env.EXEMPLO_WEB_CASE_SERVICE;
    process.env.EXEMPLO_WEB_CASE_SERVICE = folder;
    try {
        const here = (file) => new URL(file, import.meta.url).href;
        writeFileSync(join(folder, 'serve.mjs'), `
import { serveCases } from ${JSON.stringify(here('case_service.mjs'))};
const said = { Passes: [0, [['out', 'one line'], ['out', 'two\\nlines']]], Fails: [1, [['error', 'FAILED: what failed']]], IsSkipped: [77, [['out', 'skipped: not here']]] };
await serveCases(process.argv[3], async (name, say) => {
    const [status, lines] = said[name] ?? [2, [['error', 'no case named ' + name]]];
    for (const [stream, line] of lines)
        say(stream, line);
    return status;
}, { close: async () => {}, kill: () => {} });
`);
        checkEqual(0, await startCaseService('stand-in', join(folder, 'serve.mjs')), 'the process started');
        const runCase = (name, node = process.execPath) => {
            const run = spawnSync('bash', [fileURLToPath(here('run_case.sh')), node, 'stand-in', name], { encoding: 'utf8' });
            return [run.status, run.stdout, run.stderr];
        };
        checkEqual([0, 'one line\ntwo\nlines\n', ''], runCase('Passes'), 'a case that passes');
        checkEqual([1, '', 'FAILED: what failed\n'], runCase('Fails'), 'a case that fails');
        checkEqual([77, 'skipped: not here\n', ''], runCase('IsSkipped'), 'a case skipped');
        checkEqual([2, '', 'no case named NoSuchCase\n'], runCase('NoSuchCase'), 'a case that is not there');
        const [port] = readFileSync(join(folder, 'web-stand-in.service'), 'utf8').split(' ');
        const answer = await new Promise((resolve) => {
            let heard = '';
            const connection = connect(Number(port), '127.0.0.1', () => connection.write('not-the-token run Passes\n'));
            connection.setEncoding('utf8');
            connection.on('data', (data) => { heard += data; });
            connection.on('error', () => {});
            connection.once('close', () => resolve(heard));
        });
        checkEqual('', answer, 'the answer to a request without the token');
        await stopCaseService('stand-in');
        // No process: the case is web_test.mjs's, run with `echo` for node here.
        checkEqual([0, `${fileURLToPath(here('web_test.mjs'))} stand-in Passes\n`, ''], runCase('Passes', '/bin/echo'), 'a case with no process to run it');
    } finally {
        await stopCaseService('stand-in');
        if (service === undefined)
            delete process.env.EXEMPLO_WEB_CASE_SERVICE;
        else
            process.env.EXEMPLO_WEB_CASE_SERVICE = service;
        rmSync(folder, { recursive: true, force: true });
    }
});

// The X session's xdotool takes each line in turn: a promise kept once its line is done (the
// pointer moved, a sleep over), an error for a line that fails and for no other.
test('XSession.EachXdotoolLineIsDoneWhenItsPromiseIsKeptAndFailsAlone', async () => {
    const x = await XSession.start({ width: 200, height: 100, name: 'harness' });
    try {
        const at = async () => (await x.run('xdotool', ['getmouselocation'])).split(' ').slice(0, 2).join(' ');
        await x.xdotool(['mousemove', '17', '23']);
        checkEqual('x:17 y:23', await at(), 'the pointer once the move is done');
        const started = Date.now();
        await x.xdotool(['mousemove', '5', '6', 'sleep', '0.3', 'mousemove', '40', '50']);
        check(Date.now() - started >= 300, `a chain with a sleep of 0.3 s was done after ${Date.now() - started} ms`);
        checkEqual('x:40 y:50', await at(), 'the pointer after the chain');
        const [failed, next] = await Promise.allSettled([x.xdotool(['nosuchcommand']), x.xdotool(['mousemove', '60', '70'])]);
        check(failed.status === 'rejected' && /^xdotool nosuchcommand: .*Unknown command/.test(failed.reason.message), `a line that fails: ${failed.reason?.message ?? 'kept'}`);
        checkEqual('fulfilled', next.status, 'the line after it');
        checkEqual('x:60 y:70', await at(), 'the pointer after the line after it');
    } finally {
        await x.close();
    }
});

await runPlainCases();
