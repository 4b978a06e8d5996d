// A static server for the web build's site, on 127.0.0.1 only, at a free port unless one is
// given: `node scripts/serve-site.mjs DIR [PORT]` prints the address and serves until ended.
// The browser tests start the same server from their own process.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.png': 'image/png',
};

export function serveSite(directory, port = 0) {
    const root = normalize(directory + sep);
    const server = createServer(async (request, response) => {
        let path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
        if (path.endsWith('/'))
            path += 'index.html';
        const file = normalize(join(root, path));
        if (!file.startsWith(root) || request.method !== 'GET') {
            response.writeHead(404).end();
            return;
        }
        try {
            const body = await readFile(file);
            response.writeHead(200, {
                'Content-Type': types[extname(file)] || 'application/octet-stream',
                'Cache-Control': 'no-store',
            });
            response.end(body);
        } catch {
            response.writeHead(404).end();
        }
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => resolve({ server, url: `http://127.0.0.1:${server.address().port}/` }));
    });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
    const [directory, port] = process.argv.slice(2);
    if (!directory) {
        console.error('usage: serve-site.mjs DIR [PORT]');
        process.exit(2);
    }
    const { url } = await serveSite(directory, Number(port || 0));
    console.log(`Exemplo is at ${url} (Ctrl+C ends the server)`);
    // Ctrl+C ends it even where the shell started it with interrupts ignored.
    for (const signal of ['SIGINT', 'SIGTERM'])
        process.on(signal, () => process.exit(0));
}
