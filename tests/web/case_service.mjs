// The browser cases of one engine run in one long-lived process, so that a browser started for
// a case serves the next: CTest starts it as a fixture (--start), each case's own test asks it
// to run that case over a local socket and says what it said, and the fixture's end stops it.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { openSync, rmSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { sleep, withTimeout } from './core.mjs';

// A case runs out of time here before CTest's own limit (tests/web/CMakeLists.txt) ends its
// test, so that its failure is told, and its browser ended, by the process that ran it.
const caseTimeout = 200000;
// Left behind by a run that was interrupted, the process ends by itself after this long idle.
const idleTimeout = 20 * 60000;

// The folder CTest names (EXEMPLO_WEB_CASE_SERVICE) gives each engine's socket; the socket
// lies in the temporary folder, where its path stays short enough for any build folder.
function socketFor(engine) {
    const folder = process.env.EXEMPLO_WEB_CASE_SERVICE;
    if (!folder)
        return null;
    const tag = createHash('sha256').update(folder).digest('hex').slice(0, 16);
    return join(process.env.TMPDIR || tmpdir(), `exemplo-web-${tag}-${engine}.sock`);
}

// One request (a JSON line) to the process at `socket`; each JSON line of its answer goes to
// `heard`. Resolves when the process closes the connection; rejects if nothing listens there.
function ask(socket, request, heard = () => {}) {
    return new Promise((resolve, reject) => {
        let answered = false;
        let buffer = '';
        const connection = connect(socket);
        connection.setEncoding('utf8');
        connection.once('connect', () => {
            answered = true;
            connection.write(JSON.stringify(request) + '\n');
        });
        connection.on('data', (data) => {
            buffer += data;
            for (let end; (end = buffer.indexOf('\n')) >= 0; buffer = buffer.slice(end + 1))
                heard(JSON.parse(buffer.slice(0, end)));
        });
        connection.once('error', (error) => (answered ? resolve() : reject(error)));
        connection.once('close', () => resolve());
    });
}

// The fixture's start: the process in the background, its output in a log beside its socket;
// returns once it listens. One left by an interrupted run is stopped first.
export async function startCaseService(engine, script) {
    const socket = socketFor(engine);
    if (!socket) {
        console.error('EXEMPLO_WEB_CASE_SERVICE names no folder');
        return 2;
    }
    await stopCaseService(engine);
    const log = `${socket}.log`;
    const output = openSync(log, 'w');
    const child = spawn(process.execPath, [script, '--serve', engine], { detached: true, stdio: ['ignore', output, output] });
    child.unref();
    const exited = new Promise((resolve) => child.once('exit', resolve));
    for (const end = Date.now() + 30000; Date.now() < end;) {
        try {
            await ask(socket, { ping: true });
            console.log(`The ${engine} cases run in process ${child.pid} (its log: ${log})`);
            return 0;
        } catch {
            if (await Promise.race([exited.then(() => true), sleep(100).then(() => false)])) {
                console.error(`The ${engine} cases' process ended at start; its log: ${log}`);
                return 1;
            }
        }
    }
    console.error(`The ${engine} cases' process did not listen within 30 s; its log: ${log}`);
    return 1;
}

// The fixture's end: the process closes its browser and ends. Nothing to stop is no error.
export async function stopCaseService(engine) {
    const socket = socketFor(engine);
    if (socket)
        await ask(socket, { stop: true }).catch(() => {});
    return 0;
}

// A case's own test: runs the case in the engine's process, saying what it says, and gives
// its status; null where no process listens (a case run by hand, or one whose process died),
// and the case then runs with a browser of its own.
export async function runByService(engine, name, say) {
    const socket = socketFor(engine);
    if (!socket)
        return null;
    let status = null;
    try {
        await ask(socket, { run: name }, (message) => {
            if (message.status !== undefined)
                status = message.status;
            else
                say(message.stream, message.line);
        });
    } catch {
        say('error', `no process runs the ${engine} cases (${socket}): this one starts a browser of its own`);
        return null;
    }
    if (status === null)
        say('error', `the process that runs the ${engine} cases ended during ${name}`);
    return status ?? 1;
}

// The process itself: runs the cases asked for one at a time, through `runCase(name, say)`,
// which gives a status. `browsers` is what keeps its browser: closed at the stop, killed when
// a case runs out of time or its test goes away before its end.
export async function serveCases(engine, runCase, browsers) {
    const socket = socketFor(engine);
    rmSync(socket, { force: true });
    let queue = Promise.resolve();
    let idle = null;
    const server = createServer((connection) => {
        let request = '';
        connection.setEncoding('utf8');
        connection.on('data', (data) => {
            request += data;
            if (!request.includes('\n'))
                return;
            const asked = JSON.parse(request.slice(0, request.indexOf('\n')));
            if (asked.ping) {
                connection.end();
            } else if (asked.stop) {
                queue = queue.then(async () => {
                    await browsers.close();
                    server.close();
                    rmSync(socket, { force: true });
                    connection.end();
                    process.exit(0);
                });
            } else if (asked.run) {
                queue = queue.then(() => runOne(asked.run, connection));
            }
        });
        connection.on('error', () => {});
    });

    async function runOne(name, connection) {
        clearTimeout(idle);
        const send = (message) => {
            if (!connection.destroyed)
                connection.write(JSON.stringify(message) + '\n');
        };
        if (connection.destroyed)
            return;
        let finished = false;
        let gone = false;
        connection.once('close', () => {
            if (finished)
                return;
            gone = true;
            browsers.kill();
        });
        const running = runCase(name, (stream, line) => send({ stream, line }));
        let status;
        try {
            status = await withTimeout(running, `${name} to end`, caseTimeout);
        } catch {
            status = 1;
            send({ stream: 'error', line: `FAILED: ${name} did not end within ${caseTimeout / 1000} s; its browser was ended` });
            browsers.kill();
        }
        finished = true;
        send({ status });
        connection.end();
        // A case cut short fails quickly once its browser is gone: the next one waits for that
        // a while, so that nothing of it overlaps the next case. Still running then, it is
        // left to end by itself; it holds only the browser that was ended.
        if (gone || status !== 0)
            await withTimeout(running, `${name} to end after its browser`, 60000).catch(() => {});
        idle = setTimeout(() => process.exit(0), idleTimeout);
    }

    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(socket, resolve);
    });
    idle = setTimeout(() => process.exit(0), idleTimeout);
    console.log(`Running the ${engine} cases asked for at ${socket}`);
}
