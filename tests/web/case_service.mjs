// The browser cases of one engine run in one long-lived process, so that a browser started for
// a case serves the next: CTest starts it as a fixture (--start), each case's own test asks it
// to run that case over a local connection and says what it said, and the fixture's end stops it.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import { setPriority } from 'node:os';
import { join } from 'node:path';

import { sleep, withTimeout } from './core.mjs';

// A case runs out of time here before CTest's own limit (tests/web/CMakeLists.txt) ends its
// test, so that its failure is told, and its browser ended, by the process that ran it.
const caseTimeout = 200000;
// Left behind by a run that was interrupted, the process ends by itself after this long idle.
const idleTimeout = 20 * 60000;

// The folder CTest names (EXEMPLO_WEB_CASE_SERVICE) holds each engine's service file: the port
// the process listens on, on 127.0.0.1, and the token each request must begin with, readable
// by the file's owner only. A port rather than a local socket, so that each case's test can be
// a shell script (run_case.sh), whose start costs next to nothing where node's costs a fifth of
// a processor second.
function serviceFileFor(engine) {
    const folder = process.env.EXEMPLO_WEB_CASE_SERVICE;
    return folder ? join(folder, `web-${engine}.service`) : null;
}

// One request (`command`, a line) to the process named in `file`; each line of its answer goes
// to `heard`. Resolves when the process closes the connection; rejects if nothing listens there.
function ask(file, command, heard = () => {}) {
    return new Promise((resolve, reject) => {
        let port, token;
        try {
            [port, token] = readFileSync(file, 'utf8').trim().split(' ');
        } catch (error) {
            reject(error);
            return;
        }
        let answered = false;
        let buffer = '';
        const connection = connect(Number(port), '127.0.0.1');
        connection.setEncoding('utf8');
        connection.once('connect', () => {
            answered = true;
            connection.write(`${token} ${command}\n`);
        });
        connection.on('data', (data) => {
            buffer += data;
            for (let end; (end = buffer.indexOf('\n')) >= 0; buffer = buffer.slice(end + 1))
                heard(buffer.slice(0, end));
        });
        connection.once('error', (error) => (answered ? resolve() : reject(error)));
        connection.once('close', () => resolve());
    });
}

// The fixture's start: the process in the background, its output in a log beside its service file;
// returns once it listens. One left by an interrupted run is stopped first.
export async function startCaseService(engine, script) {
    const file = serviceFileFor(engine);
    if (!file) {
        console.error('EXEMPLO_WEB_CASE_SERVICE names no folder');
        return 2;
    }
    await stopCaseService(engine);
    rmSync(file, { force: true });
    const log = `${file}.log`;
    const output = openSync(log, 'w');
    const child = spawn(process.execPath, [script, '--serve', engine], { detached: true, stdio: ['ignore', output, output] });
    child.unref();
    // WebKit's cases took the longest on a busy machine, by some 45 s: the other engines'
    // processes, and the browsers they start, give way to its, so that the three end nearer the
    // same time. The process leads a session of its own, which Linux schedules as a group.
    if (engine !== 'webkit') {
        try {
            writeFileSync(`/proc/${child.pid}/autogroup`, '3');
        } catch {
            setPriority(child.pid, 3);
        }
    }
    const exited = new Promise((resolve) => child.once('exit', resolve));
    for (const end = Date.now() + 30000; Date.now() < end;) {
        try {
            await ask(file, 'ping');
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
    const file = serviceFileFor(engine);
    if (file)
        await ask(file, 'stop').catch(() => {});
    return 0;
}

// A case's own test: runs the case in the engine's process, saying what it says, and gives
// its status; null where no process listens (a case run by hand, or one whose process died),
// and the case then runs with a browser of its own.
export async function runByService(engine, name, say) {
    const file = serviceFileFor(engine);
    if (!file)
        return null;
    let status = null;
    try {
        await ask(file, `run ${name}`, (line) => {
            const [, stream, text] = /^(\w+) (.*)$/s.exec(line) ?? [];
            if (stream === 'status')
                status = Number(text);
            else
                say(stream === 'out' ? 'out' : 'error', text ?? line);
        });
    } catch {
        say('error', `no process runs the ${engine} cases (${file}): this one starts a browser of its own`);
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
    const file = serviceFileFor(engine);
    const token = randomBytes(16).toString('hex');
    let queue = Promise.resolve();
    let idle = null;
    const server = createServer((connection) => {
        let request = '';
        connection.setEncoding('utf8');
        connection.on('data', (data) => {
            request += data;
            if (!request.includes('\n'))
                return;
            const [given, command, ...name] = request.slice(0, request.indexOf('\n')).split(' ');
            // A request from anything but this run's cases: answered with nothing.
            if (given !== token) {
                connection.destroy();
            } else if (command === 'ping') {
                connection.end();
            } else if (command === 'stop') {
                queue = queue.then(async () => {
                    await browsers.close();
                    server.close();
                    rmSync(file, { force: true });
                    connection.end();
                    process.exit(0);
                });
            } else if (command === 'run') {
                queue = queue.then(() => runOne(name.join(' '), connection));
            } else {
                connection.destroy();
            }
        });
        connection.on('error', () => {});
    });

    async function runOne(name, connection) {
        clearTimeout(idle);
        // A line each, its kind first: "out" or "error" and a line the case said, "status" and
        // the case's status last.
        const send = (kind, text) => {
            if (!connection.destroyed)
                connection.write(String(text).split('\n').map((line) => `${kind} ${line}\n`).join(''));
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
        const running = runCase(name, (stream, line) => send(stream === 'out' ? 'out' : 'error', line));
        let status;
        try {
            status = await withTimeout(running, `${name} to end`, caseTimeout);
        } catch {
            status = 1;
            send('error', `FAILED: ${name} did not end within ${caseTimeout / 1000} s; its browser was ended`);
            browsers.kill();
        }
        finished = true;
        send('status', status);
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
        server.listen(0, '127.0.0.1', resolve);
    });
    rmSync(file, { force: true });
    writeFileSync(file, `${server.address().port} ${token}\n`, { mode: 0o600 });
    idle = setTimeout(() => process.exit(0), idleTimeout);
    console.log(`Running the ${engine} cases asked for at 127.0.0.1:${server.address().port} (${file})`);
}
