// The page opened from disk, as the web archive's index.html double-clicked: its start, and what
// it says where the browser refuses the program's loader there.
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { check, checkEqual } from '../core.mjs';
import { expectedHelpLines, keyEchoLine } from '../expected.mjs';
import { test } from '../runner.mjs';

// A zip unpacked and its index.html double-clicked: the same start as when served.
test('Page.OpenedFromDiskStartsWithTheHelpAndTheFirstFrame', async (page) => {
    check(page.url.startsWith('file:'), `the page's address: ${page.url}`);
    await page.started();
    checkEqual('', await page.statusText(), 'the page\'s word from disk');
    checkEqual([], (await page.pageButtons()).filter((b) => b.disabled).map((b) => b.text), 'buttons still off once the program runs');
    await page.type('h');
    await page.expectLines([...expectedHelpLines(), keyEchoLine(104)], 'the help again, from disk');
}, { fromDisk: true });

// From disk, where a browser refuses what the program's loader fetches: here a loader that
// fetches its part beside the page, as Emscripten's does when the WebAssembly is a file of its
// own. Firefox lets a page from disk fetch a file beside it; Chromium and WebKit do not.
test('Page.FromDiskWhereTheBrowserRefusesTheProgramSaysWhatToDoWithTheButtonsOff', async (page) => {
    const folder = mkdtempSync(join(process.env.TMPDIR || tmpdir(), 'exemplo-refused.'));
    try {
        for (const file of ['index.html', 'page.js', 'page.css'])
            copyFileSync(join(process.env.EXEMPLO_WEB_SITE, file), join(folder, file));
        writeFileSync(join(folder, 'exemplo.js'), "fetch('exemplo.wasm').then((response) => response.arrayBuffer());\n");
        writeFileSync(join(folder, 'exemplo.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
        await page.browser.navigate(pathToFileURL(join(folder, 'index.html')).href);
        await page.waitUntil(async () => /^Aberta do disco/.test(await page.statusText().catch(() => '')), 'the page to say what happened');
        const said = await page.statusText();
        check(/file:\/\//.test(said) && /python3 -m http.server -b 127.0.0.1/.test(said), `the page's word: ${said}`);
        checkEqual([], (await page.pageButtons()).filter((b) => !b.disabled).map((b) => b.text), 'buttons enabled');
        checkEqual(true, await page.evaluate(`document.getElementById('restart').hidden`), 'Recomeçar offered, which would fail the same way');
        page.errors.length = 0;
    } finally {
        rmSync(folder, { recursive: true, force: true });
    }
}, { fromDisk: true }, ['chromium', 'webkit']);
