// A static server for the web build's site, on 127.0.0.1 only, at a free port unless one is
// given: `node scripts/serve-site.mjs DIR [PORT]` prints the address and serves until ended.
// The browser tests start the same server from their own process.
import { createServer } from 'node:http';
import { realpathSync } from 'node:fs';
import { readFile, realpath, stat } from 'node:fs/promises';
import { extname, join, sep } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliCompressSync, constants as zlibConstants, gzipSync } from 'node:zlib';

const address = '127.0.0.1';

// What a static site holds; anything else goes as bytes, and nosniff keeps it so.
const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.css': 'text/css; charset=utf-8',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.ico': 'image/x-icon',
    '.txt': 'text/plain; charset=utf-8',
};
// PNG and ICO are compressed already.
const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.css', '.json', '.webmanifest', '.svg', '.txt']);

const reasons = {
    400: 'Bad Request', 403: 'Forbidden', 404: 'Not Found', 405: 'Method Not Allowed',
    421: 'Misdirected Request', 500: 'Internal Server Error',
};

// Each file's bytes, and each encoding of them, kept while its size and time stay the same.
// Shared by the servers of one process: the browser tests start one for each case, and
// compressing the program anew for each took a fifth of a second of the processor.
const kept = new Map();

// The folder's real place: a missing folder is said here, before anything listens.
function siteRoot(directory) {
    let root;
    try {
        root = realpathSync(directory);
    } catch {
        throw new ServeError(`no folder ${directory}`);
    }
    return root.endsWith(sep) ? root : root + sep;
}

class ServeError extends Error {}

// The request target's path, decoded, or null where it is malformed: an escape that is not
// one, a NUL, a backslash, or a dot segment (no browser sends one; only a crafted request).
function decodedPath(target) {
    if (!target.startsWith('/'))
        return null;
    const raw = target.split(/[?#]/, 1)[0];
    let path;
    try {
        path = decodeURIComponent(raw);
    } catch {
        return null;
    }
    if (/[\0\\]/.test(path) || path.split('/').some((segment) => segment === '.' || segment === '..'))
        return null;
    return path;
}

// Only the names it is reached by on this machine: a page elsewhere that rebinds its own
// name to 127.0.0.1 still sends that name, and is turned away.
function hostAllowed(host, port) {
    const names = [`${address}:${port}`, `localhost:${port}`];
    if (port === 80)
        names.push(address, 'localhost');
    return host !== undefined && names.includes(host.toLowerCase());
}

// The site's Content-Security-Policy, as its index.html gives it in a meta element, sent with
// every answer too: the service worker, a script of its own, keeps to it only so, and the
// policy then has one place. None where the page gives none.
const policyElement = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/;
async function sitePolicy(root) {
    const page = join(root, 'index.html');
    try {
        const details = await stat(page);
        const known = kept.get(`${page}\0policy`);
        const tag = `${details.size}-${details.mtimeMs}`;
        if (known && known.tag === tag)
            return known.body;
        const policy = ((await readFile(page, 'utf8')).match(policyElement) || [])[1] ?? null;
        kept.set(`${page}\0policy`, { tag, body: policy });
        return policy;
    } catch {
        return null;
    }
}

function acceptsEncoding(header, name) {
    return (header || '').split(',').some((part) => {
        const [coding, ...parameters] = part.trim().toLowerCase().split(';').map((s) => s.trim());
        const quality = parameters.find((p) => p.startsWith('q='));
        return coding === name && !(quality && Number(quality.slice(2)) === 0);
    });
}

export function serveSite(directory, port = 0) {
    const root = siteRoot(directory);

    async function fileBody(file, details, encoding) {
        const key = `${file}\0${encoding}`;
        const tag = `${details.size}-${details.mtimeMs}`;
        const known = kept.get(key);
        if (known && known.tag === tag)
            return known.body;
        const bytes = await readFile(file);
        const body = encoding === 'br'
            ? brotliCompressSync(bytes, { params: { [zlibConstants.BROTLI_PARAM_QUALITY]: 11 } })
            : encoding === 'gzip' ? gzipSync(bytes, { level: 9 }) : bytes;
        kept.set(key, { tag, body });
        return body;
    }

    function answer(response, status, headers = {}, body) {
        const text = body ?? Buffer.from(`${status} ${reasons[status]}\n`);
        response.writeHead(status, {
            'X-Content-Type-Options': 'nosniff',
            ...(body === undefined ? { 'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store' } : {}),
            'Content-Length': text.length,
            ...headers,
        });
        response.end(response.req.method === 'HEAD' ? undefined : text);
    }

    async function serve(request, response) {
        const listening = server.address().port;
        if (!hostAllowed(request.headers.host, listening))
            return answer(response, request.headers.host === undefined ? 400 : 421);
        if (request.method !== 'GET' && request.method !== 'HEAD')
            return answer(response, 405, { Allow: 'GET, HEAD' });
        const path = decodedPath(request.url);
        if (path === null)
            return answer(response, 400);
        let file = join(root, path.endsWith('/') ? path + 'index.html' : path);
        let details;
        try {
            // Through any symlink to where the file really is, which must be in the folder.
            file = await realpath(file);
            details = await stat(file);
        } catch {
            return answer(response, 404);
        }
        if (!file.startsWith(root))
            return answer(response, 403);
        if (!details.isFile())
            return answer(response, 404);
        const extension = extname(file).toLowerCase();
        const accepted = request.headers['accept-encoding'];
        const encoding = !compressible.has(extension) ? null
            : acceptsEncoding(accepted, 'br') ? 'br' : acceptsEncoding(accepted, 'gzip') ? 'gzip' : null;
        // Asked again on every use, so a changed file shows on reload (and a new service worker
        // is seen at the next visit); kept by the browser otherwise, so that the back and
        // forward buttons find the page as it was. No Service-Worker-Allowed: a worker's scope
        // is its own folder or within it, never wider.
        const tag = `"${details.size.toString(16)}-${Math.floor(details.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
        const policy = await sitePolicy(root);
        const headers = {
            ...(policy ? { 'Content-Security-Policy': policy } : {}),
            'Content-Type': types[extension] || 'application/octet-stream',
            'Cache-Control': 'no-cache',
            ETag: tag,
            'Last-Modified': details.mtime.toUTCString(),
            Vary: 'Accept-Encoding',
            'Cross-Origin-Resource-Policy': 'same-origin',
            ...(encoding ? { 'Content-Encoding': encoding } : {}),
        };
        if ((request.headers['if-none-match'] || '').split(',').map((t) => t.trim()).includes(tag)) {
            response.writeHead(304, { ...headers, 'X-Content-Type-Options': 'nosniff' });
            response.end();
            return;
        }
        answer(response, 200, headers, await fileBody(file, details, encoding));
    }

    const server = createServer((request, response) => {
        serve(request, response).catch(() => {
            if (!response.headersSent)
                answer(response, 500);
            else
                response.destroy();
        });
    });
    // A request Node cannot parse: 400, and the connection closed; the server goes on.
    server.on('clientError', (error, socket) => {
        if (socket.writable && error.code !== 'ECONNRESET')
            socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
        else
            socket.destroy();
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, address, () => {
            server.off('error', reject);
            resolve({ server, url: `http://${address}:${server.address().port}/` });
        });
    });
}

// The command line's port: a whole number up to 65535, 0 for any free one.
function portOf(text) {
    if (text === undefined)
        return 0;
    if (!/^[0-9]+$/.test(text) || Number(text) > 65535)
        throw new ServeError(`not a port: ${text}`);
    return Number(text);
}

function listenProblem(error, port) {
    if (error.code === 'EADDRINUSE')
        return `port ${port} is in use: give another, or none for a free one`;
    if (error.code === 'EACCES')
        return `port ${port} needs privileges here: give one above 1023, or none for a free one`;
    return `cannot listen on ${address}:${port}: ${error.message}`;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
    const [directory, portText, extra] = process.argv.slice(2);
    let port = 0;
    try {
        if (!directory || extra !== undefined)
            throw new ServeError('usage: serve-site.mjs DIR [PORT]');
        port = portOf(portText);
        const { url } = await serveSite(directory, port);
        console.log(`Exemplo is at ${url} (Ctrl+C ends the server)`);
    } catch (error) {
        console.error(`serve-site: ${error instanceof ServeError ? error.message : listenProblem(error, port)}`);
        process.exit(2);
    }
    // Ctrl+C ends it even where the shell started it with interrupts ignored.
    for (const signal of ['SIGINT', 'SIGTERM'])
        process.on(signal, () => process.exit(0));
}
