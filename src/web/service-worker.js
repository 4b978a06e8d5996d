// Exemplo's service worker: keeps the site's files of one build, so that the page opens and
// runs without a network once visited. The build puts `build` and `siteFiles` before it
// (service_worker.cmake).
// What a service worker's scope gives it, beside what the build puts before it:
/* global self, caches, fetch, Request, URL, crypto, build, siteFiles */

// Cache Storage is the origin's, which other sites on other paths of it may share: the names
// of this site's caches begin with its scope, and each ends with its build.
const cachePrefix = `exemplo ${self.registration.scope} `;
const cacheName = cachePrefix + build;

function hex(buffer) {
    return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// A file of this build from the server: its answer whole and its bytes this build's, or an
// error. A server between two builds, or one that answers with an error page, gives no cache.
async function fetchOfThisBuild(file) {
    const response = await fetch(new Request(file, { cache: 'no-cache', redirect: 'error' }));
    if (response.status !== 200 || response.type !== 'basic')
        throw new Error(`${file}: the server answered ${response.status}`);
    const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
    if (digest !== siteFiles[file])
        throw new Error(`${file}: not the file of build ${build}`);
    return response;
}

// Every file first, then the cache, so that no cache is left with some of them: a failed
// install leaves the build before in charge, with its own cache.
self.addEventListener('install', (event) => {
    event.waitUntil((async () => {
        const files = Object.keys(siteFiles);
        const responses = await Promise.all(files.map(fetchOfThisBuild));
        const cache = await caches.open(cacheName);
        try {
            await Promise.all(files.map((file, i) => cache.put(file, responses[i])));
        } catch (error) {
            await caches.delete(cacheName);
            throw error;
        }
        // The next page opened is this build's, not the one the visitor had before.
        await self.skipWaiting();
    })());
});

// The build before's cache goes once this one is in charge.
self.addEventListener('activate', (event) => {
    event.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith(cachePrefix) && name !== cacheName)
                await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

// The site's file a request asks for (the site's folder is its index.html), or null for
// anything else: another origin, another path, a method that is not GET.
function siteFileOf(request) {
    if (request.method !== 'GET')
        return null;
    const url = new URL(request.url);
    const scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname))
        return null;
    // The site's names need no escapes; a path with any is not one of them.
    const file = url.pathname.slice(scope.pathname.length) || 'index.html';
    return Object.hasOwn(siteFiles, file) ? file : null;
}

// The network first, so that a visitor online always has the build the server has now, page
// and program together; without one, this build's files, all of one build. Nothing the
// network answers is kept: the cache holds this build's files as the install checked them.
self.addEventListener('fetch', (event) => {
    const file = siteFileOf(event.request);
    if (file === null)
        return;
    event.respondWith(fetch(event.request).catch(async (error) => {
        const kept = await caches.match(file, { cacheName, ignoreVary: true });
        if (!kept)
            throw error;
        return kept;
    }));
});
