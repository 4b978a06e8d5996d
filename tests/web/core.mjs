// What every script of the browser tests shares, named once: a failed check and the checks, the
// time an event is waited for, and the waits. The page cases, the server's, the harness's own
// tests and the benchmark's page scripts all take them from here.

// A check that did not hold: its message is the whole report, with no stack.
export class Failure extends Error {}

export function check(condition, message) {
    if (!condition)
        throw new Failure(message);
}

// Values compared as their JSON, which shows both where they differ.
export function checkEqual(expected, actual, what) {
    const e = JSON.stringify(expected), a = JSON.stringify(actual);
    check(e === a, `${what}:\n  expected ${e}\n  found    ${a}`);
}

// How long anything a case waits for may take: generous, since the engines render in software
// on a machine shared with the other suites; a wait that is met returns at once.
export const eventTimeout = 30000;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The promise's value, or an error that names what was waited for once `timeout` has passed.
export function withTimeout(promise, what, timeout = eventTimeout) {
    let timer;
    return Promise.race([
        promise,
        new Promise((resolve, reject) => {
            timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), timeout);
        }),
    ]).finally(() => clearTimeout(timer));
}

// Asks `condition` (which may be async) every `interval` ms until it gives something true, and
// gives that; a failed check naming `what` once `timeout` has passed. What the condition throws
// ends the wait: a case asks what can be answered.
export async function waitUntil(condition, what, timeout = eventTimeout, interval = 20) {
    const end = Date.now() + timeout;
    for (;;) {
        const result = await condition();
        if (result)
            return result;
        check(Date.now() < end, `timed out waiting for ${what}`);
        await sleep(interval);
    }
}

// The same for what a browser or a server sends no event for and cannot answer yet (a port not
// open, a window not made): what the condition throws is asked again, and said at the end.
export async function poll(condition, what, timeout = eventTimeout) {
    const end = Date.now() + timeout;
    for (;;) {
        let result, problem;
        try {
            result = await condition();
        } catch (error) {
            problem = error;
        }
        if (result)
            return result;
        if (Date.now() >= end)
            throw new Error(`timed out waiting for ${what}${problem ? `: ${problem.message}` : ''}`);
        await sleep(50);
    }
}
