// The site's server (scripts/serve-site.mjs) as other pages, crafted requests and a person at
// the command line meet it: a table of hostile and odd requests, each with its status, sent
// byte for byte over a socket, and the server still answering after all of them.
//   node server_test.mjs --list      the cases, one a line
//   node server_test.mjs CASE        runs one; exit status 0 passed, 1 failed
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, utimesSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

import { serveSite } from '../../scripts/serve-site.mjs';
import { check, eventTimeout } from './core.mjs';
import { runPlainCases, test } from './runner.mjs';

const serverScript = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'scripts', 'serve-site.mjs');

// A small site of every kind of file a static site holds, secrets beside it, and symlinks from
// inside to a secret, to the folder that holds it, to a folder beside it, and to a file within.
function makeSite() {
    const top = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'exemplo-server.'));
    const site = join(top, 'site');
    mkdirSync(join(site, 'sub'), { recursive: true });
    const files = {
        'index.html': '<!DOCTYPE html><title>t</title>' + 'Exemplo '.repeat(200),
        'app.js': 'console.log(1);\n'.repeat(100),
        'app.wasm': Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
        'style.css': 'body { color: red; }\n',
        'data.json': '{"a": 1}\n',
        'site.webmanifest': '{"name": "t"}\n',
        'service-worker.js': 'self.addEventListener("fetch", () => {});\n',
        'picture.svg': '<svg xmlns="http://www.w3.org/2000/svg"/>\n',
        'icon.png': Buffer.from([0x89, 0x50, 0x4e, 0x47]),
        'favicon.ico': Buffer.from([0, 0, 1, 0]),
        'notes.unknownkind': 'what',
        'sub/index.html': '<!DOCTYPE html><title>sub</title>',
    };
    for (const [name, body] of Object.entries(files))
        writeFileSync(join(site, name), body);
    writeFileSync(join(top, 'secret.txt'), 'the secret beside the site\n');
    symlinkSync(join(top, 'secret.txt'), join(site, 'secret.txt'));
    symlinkSync(top, join(site, 'up'));
    // A folder beside the site whose name begins with the site's own.
    mkdirSync(`${site}-beside`);
    writeFileSync(join(`${site}-beside`, 'secret.txt'), 'the secret in the folder beside the site\n');
    symlinkSync(`${site}-beside`, join(site, 'beside'));
    symlinkSync(join(site, 'app.js'), join(site, 'linked.js'));
    return { top, site };
}

// One request as bytes on a socket; the answer's status, headers and body as they came.
function rawRequest(port, text) {
    return new Promise((resolve, reject) => {
        const socket = connect(port, '127.0.0.1');
        const chunks = [];
        const timer = setTimeout(() => { socket.destroy(); reject(new Error(`no answer to ${JSON.stringify(text)}`)); }, eventTimeout);
        socket.on('data', (data) => chunks.push(data));
        socket.on('error', () => {});
        socket.on('close', () => {
            clearTimeout(timer);
            const all = Buffer.concat(chunks);
            const end = all.indexOf('\r\n\r\n');
            const head = all.subarray(0, end < 0 ? all.length : end).toString('latin1').split('\r\n');
            const status = Number((/^HTTP\/1\.[01] (\d{3})/.exec(head[0]) || [])[1] || 0);
            const headers = Object.fromEntries(head.slice(1).map((line) => {
                const colon = line.indexOf(':');
                return [line.slice(0, colon).toLowerCase(), line.slice(colon + 1).trim()];
            }));
            resolve({ status, headers, body: end < 0 ? Buffer.alloc(0) : all.subarray(end + 4) });
        });
        socket.write(text, 'latin1');
    });
}

// A request as a browser would send it, on its own connection.
function request(port, { method = 'GET', target = '/', host = `127.0.0.1:${port}`, headers = {} } = {}) {
    const lines = [`${method} ${target} HTTP/1.1`, ...(host === null ? [] : [`Host: ${host}`]),
        ...Object.entries(headers).map(([name, value]) => `${name}: ${value}`), 'Connection: close', '', ''];
    return rawRequest(port, lines.join('\r\n'));
}

// Each: what it is, the request, the status it must get, and what else must hold.
const hostileRequests = [
    ['a broken escape', { target: '/%' }, 400],
    ['a broken escape in a name', { target: '/exemplo%E0%A4%A.js' }, 400],
    ['a target of two slashes and a port out of range', { target: '//x:99999/' }, 404],
    ['dot segments, raw', { target: '/../../etc/passwd' }, 400],
    ['dot segments, escaped', { target: '/%2e%2e/%2e%2e/etc/passwd' }, 400],
    ['an escaped slash between dots', { target: '/..%2f..%2fetc%2fpasswd' }, 400],
    ['a backslash', { target: '/..%5c..%5cetc%5cpasswd' }, 400],
    ['a NUL after the name', { target: '/index.html%00.png' }, 400],
    ['a target that is no path', { target: '*' }, 400],
    ['an absolute-form target', { target: 'http://127.0.0.1/' }, 400],
    ['a missing file', { target: '/nothing-here.js' }, 404],
    ['a folder without its slash', { target: '/sub' }, 404],
    ['a symlink to a file outside the site', { target: '/secret.txt' }, 403],
    ['a symlink to the folder above the site', { target: '/up/secret.txt' }, 403],
    ['a symlink to a folder beside the site, its name the site\'s and more', { target: '/beside/secret.txt' }, 403],
    ['a symlink within the site', { target: '/linked.js' }, 200],
    ['a query and a fragment', { target: '/app.js?v=2#x' }, 200],
    ['a folder with its slash', { target: '/sub/' }, 200],
    ['POST', { method: 'POST' }, 405],
    ['PUT', { method: 'PUT', target: '/index.html' }, 405],
    ['DELETE', { method: 'DELETE', target: '/index.html' }, 405],
    ['OPTIONS', { method: 'OPTIONS' }, 405],
    ['a method no one knows', { method: 'BREW' }, 400],
    ['a foreign Host, as from DNS rebinding', { host: 'evil.example:PORT' }, 421],
    ['the right name on another port', { host: '127.0.0.1:1' }, 421],
    ['a foreign Host without a port', { host: 'evil.example' }, 421],
    ['localhost', { host: 'localhost:PORT' }, 200],
    ['a name in capitals, as a name may come', { host: 'LocalHost:PORT' }, 200],
    ['no Host at all', { host: null }, 400],
];

test('HostileAndOddRequestsEachGetTheirStatusAndTheServerStaysUp', async (port) => {
    const wrong = [];
    for (const [what, options, status] of hostileRequests) {
        const host = options.host === undefined ? undefined : options.host && options.host.replace('PORT', String(port));
        const answer = await request(port, { ...options, ...(host === undefined ? {} : { host }) });
        if (answer.status !== status)
            wrong.push(`${what}: ${answer.status}, not ${status}`);
        if (answer.body.includes('the secret'))
            wrong.push(`${what}: the secret beside the site was served`);
        if (answer.status === 405 && answer.headers.allow !== 'GET, HEAD')
            wrong.push(`${what}: Allow is ${answer.headers.allow}`);
    }
    // Bytes that are no HTTP at all, and a request line cut short: 400, or the door closed.
    for (const [what, bytes] of [['garbage', 'BLAH\r\n\r\n'], ['a request line alone', 'GET /\r\n\r\n'],
        ['a space in the target', 'GET /a b HTTP/1.1\r\nHost: x\r\n\r\n'], ['a header line with no colon', 'GET / HTTP/1.1\r\nHost\r\n\r\n']]) {
        const answer = await rawRequest(port, bytes);
        if (answer.status !== 400 && answer.status !== 0)
            wrong.push(`${what}: ${answer.status}, not 400`);
    }
    check(wrong.length === 0, `requests answered wrongly:\n  ${wrong.join('\n  ')}`);
    const after = await request(port);
    check(after.status === 200 && after.body.includes('Exemplo'), `the server after them all: ${after.status}`);
});

test('EachKindOfFileHasItsTypeAndNoSniffing', async (port) => {
    const wrong = [];
    for (const [file, type] of [
        ['/', 'text/html; charset=utf-8'], ['/app.js', 'text/javascript; charset=utf-8'], ['/app.wasm', 'application/wasm'],
        ['/style.css', 'text/css; charset=utf-8'], ['/data.json', 'application/json'], ['/picture.svg', 'image/svg+xml'],
        ['/site.webmanifest', 'application/manifest+json'], ['/service-worker.js', 'text/javascript; charset=utf-8'],
        ['/icon.png', 'image/png'], ['/favicon.ico', 'image/x-icon'], ['/notes.unknownkind', 'application/octet-stream'],
    ]) {
        const answer = await request(port, { target: file });
        if (answer.status !== 200 || answer.headers['content-type'] !== type || answer.headers['x-content-type-options'] !== 'nosniff')
            wrong.push(`${file}: ${answer.status} ${answer.headers['content-type']} (nosniff: ${answer.headers['x-content-type-options']})`);
    }
    check(wrong.length === 0, `files served wrongly:\n  ${wrong.join('\n  ')}`);
});

test('HeadAnswersAsGetWithoutABody', async (port) => {
    for (const target of ['/', '/app.js', '/nothing-here.js']) {
        const get = await request(port, { target });
        const head = await request(port, { target, method: 'HEAD' });
        check(head.status === get.status, `HEAD ${target}: ${head.status}, GET ${get.status}`);
        for (const name of ['content-type', 'content-length', 'etag'])
            check(head.headers[name] === get.headers[name], `HEAD ${target}'s ${name}: ${head.headers[name]}, GET's ${get.headers[name]}`);
        check(head.body.length === 0, `HEAD ${target} came with ${head.body.length} bytes of body`);
    }
});

test('CompressedWhereTheBrowserAcceptsItAndTheSameBytesUnpacked', async (port) => {
    const plain = await request(port, { target: '/app.js' });
    check(!plain.headers['content-encoding'] && /Accept-Encoding/i.test(plain.headers.vary || ''), `without Accept-Encoding: ${JSON.stringify(plain.headers)}`);
    const gzip = await request(port, { target: '/app.js', headers: { 'Accept-Encoding': 'gzip, deflate' } });
    check(gzip.headers['content-encoding'] === 'gzip' && /Accept-Encoding/i.test(gzip.headers.vary || ''), `with gzip accepted: ${JSON.stringify(gzip.headers)}`);
    check(gzip.body.length < plain.body.length / 4, `gzip: ${gzip.body.length} bytes against ${plain.body.length}`);
    check(gunzipSync(gzip.body).equals(plain.body), 'the gzipped bytes unpacked are not the file');
    check(gzip.headers.etag !== plain.headers.etag, 'the gzipped and plain answers share an ETag');
    const refused = await request(port, { target: '/app.js', headers: { 'Accept-Encoding': 'gzip;q=0, identity' } });
    check(!refused.headers['content-encoding'], `gzip refused with q=0, yet: ${refused.headers['content-encoding']}`);
    const picture = await request(port, { target: '/icon.png', headers: { 'Accept-Encoding': 'gzip' } });
    check(!picture.headers['content-encoding'], 'a PNG compressed again');
});

// Revalidated on each use, so a changed file shows on reload; never no-store, so the page can
// stay in the back/forward cache.
test('CachedUntilTheFileChanges', async (port, site) => {
    const first = await request(port, { target: '/data.json' });
    check(first.headers['cache-control'] === 'no-cache' && first.headers.etag, `caching headers: ${JSON.stringify(first.headers)}`);
    const again = await request(port, { target: '/data.json', headers: { 'If-None-Match': first.headers.etag } });
    check(again.status === 304 && again.body.length === 0, `the same file asked again: ${again.status}`);
    writeFileSync(join(site, 'data.json'), '{"a": 22}\n');
    utimesSync(join(site, 'data.json'), new Date(), new Date(Date.now() + 5000));
    const changed = await request(port, { target: '/data.json', headers: { 'If-None-Match': first.headers.etag } });
    check(changed.status === 200 && changed.body.toString() === '{"a": 22}\n', `the changed file: ${changed.status} ${changed.body}`);
});

// A service worker is fetched again by the browser at each visit, past its HTTP cache only where
// the answer says no-cache: a new build's worker is then seen at once. Its scope may be no wider
// than its own folder, which a Service-Worker-Allowed header would widen.
test('AServiceWorkerIsAskedForAgainAtEachVisitAndItsScopeIsNotWidened', async (port) => {
    const worker = await request(port, { target: '/service-worker.js', headers: { 'Service-Worker': 'script' } });
    const { status, headers } = worker;
    check(status === 200 && headers['content-type'] === 'text/javascript; charset=utf-8' && headers['cache-control'] === 'no-cache' &&
        !('service-worker-allowed' in headers), `the service worker's answer: ${status} ${JSON.stringify(headers)}`);
});

// The command line: one line and status 2 for each mistake, never a stack trace.
function runServer(args) {
    return new Promise((resolve) => {
        const child = spawn(process.execPath, [serverScript, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
        let output = '';
        child.stdout.on('data', (data) => { output += data; });
        child.stderr.on('data', (data) => { output += data; });
        const timer = setTimeout(() => child.kill('SIGKILL'), eventTimeout);
        child.on('exit', (code) => { clearTimeout(timer); resolve({ code, output }); });
    });
}

test('CommandLineMistakesGetOneLineAndStatusTwo', async (port, site) => {
    for (const [what, args, said] of [
        ['a port in use', [site, String(port)], /port \d+ is in use/],
        ['a port out of range', [site, '99999'], /not a port: 99999/],
        ['a port that is no number', [site, 'eighty'], /not a port: eighty/],
        ['a missing folder', [join(site, 'missing')], /no folder .*missing/],
        ['no folder at all', [], /usage/],
    ]) {
        const { code, output } = await runServer(args);
        const lines = output.trim().split('\n');
        check(code === 2 && lines.length === 1 && said.test(lines[0]) && !/\bat .*:\d+:\d+/.test(output),
            `${what}: status ${code}, said:\n${output}`);
    }
});

await runPlainCases(async (body) => {
    const { top, site } = makeSite();
    const { server } = await serveSite(site);
    try {
        await body(server.address().port, site);
    } finally {
        server.close();
        server.closeAllConnections();
        rmSync(top, { recursive: true, force: true });
    }
});
