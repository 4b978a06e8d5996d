// The keeper of one browser per engine for the page cases, so that a browser started for a case
// serves the next where it can, and what tells one browser's launch from another's.
import { withTimeout } from './core.mjs';

// Each engine's driver (drivers/), loaded only where its cases run.
export const browserClass = async (engine) => (await import(`./drivers/${engine}.mjs`)).Browser;

// The options of a launch that a started browser can change for each page: Chromium gives each
// case a page of its own with its own viewport and touch screen, in a context where it installs
// web apps if asked; Firefox and WebKit keep the
// window and the X server they started with, Firefox takes the languages and WebGL of each
// case as its settings page would set them, and neither has a touch screen to change.
const perPageOptions = { chromium: ['width', 'height', 'mobile', 'touch', 'installable'], firefox: ['languages', 'webgl', 'touch'], webkit: ['touch'] };

// The visitor's languages where a case names none.
export const usualLanguages = ['pt-PT', 'pt'];

// The launch a case's page asks for (its `screen`, as ExemploPage.open takes it), as keyed.
export function caseLaunchKey(engine, screen) {
    // eslint-disable-next-line no-unused-vars -- what changes the page, not the browser
    const { fromDisk, beforeLoad, fresh, ...launch } = screen;
    return launchKey(engine, { ...launch, languages: launch.languages || usualLanguages });
}

// What tells one launch from another: the options a started browser cannot change per page.
export function launchKey(engine, launch) {
    return JSON.stringify([engine, Object.entries(launch).filter(([name]) => !perPageOptions[engine].includes(name)).sort()]);
}

// Keeps a browser running from case to case, where the next case asks for the same launch;
// starting a browser costs more than most cases do. Most cases ask for the usual launch, and
// the few that ask for another (no WebGL, other languages, a keyboard layout) come between
// them. Firefox takes some six seconds to start, the others one or two: its usual browser
// waits for the case after on a blank page, with one other kept beside it, where a second
// Chromium kept waiting made the cases beside it slower than starting it again did. A browser
// that a case left failing, or that no longer runs, is closed and started anew, so that one
// case's trouble stays its own.
const keepsAnotherBeside = { chromium: false, firefox: true, webkit: false };

export class BrowserKeeper {
    constructor() {
        this.usual = null;
        this.other = null;
        this.current = null;
        this.cases = 0;
    }

    // A case begins: what it is given back is what closeAfter takes.
    caseStarted() {
        return ++this.cases;
    }

    // Closes the browser of the case that `caseStarted` numbered, unless a later case has
    // begun meanwhile (one cut short ends after the next has started) and uses it now.
    async closeAfter(caseNumber) {
        if (caseNumber === this.cases && this.current)
            await this.closeOne(this.current);
    }

    // The page a passing case left for the next case of its launch (ExemploPage.keepable), while
    // nothing else has been asked of its browser since.
    keepPage(page) {
        this.keptPage = { page, launch: JSON.stringify([page.engine, page.launch]), browser: page.browser };
    }

    // That page, if it is of this launch and its browser still the current one; else none, and
    // the page kept is let go (its server closed) for a new one.
    takePage(engine, launch) {
        const kept = this.keptPage;
        this.keptPage = null;
        if (!kept)
            return null;
        // The same launch, the options a page takes of its own (its viewport, touch) included.
        if (kept.launch === JSON.stringify([engine, launch]) && this.current?.browser === kept.browser && kept.browser.alive())
            return kept.page;
        kept.page.served.server.close();
        return null;
    }

    async browserFor(engine, launch) {
        // A new page is asked for: the one kept goes, whatever its launch.
        this.takePage(null, {});
        const pageOptions = Object.fromEntries(perPageOptions[engine].filter((name) => name in launch).map((name) => [name, launch[name]]));
        const key = launchKey(engine, launch);
        const usual = key === launchKey(engine, { languages: usualLanguages });
        const slot = keepsAnotherBeside[engine] && !usual ? 'other' : 'usual';
        const kept = this[slot];
        // The browser the last case used, where it stays beside this one, waits on a blank page
        // rather than the last case's: an animating page would take the processors from this case.
        const previous = this.current;
        this.current = null;
        if (previous && previous !== kept && previous.browser.alive())
            await previous.browser.nextCase().catch(() => this.closeOne(previous));
        if (kept?.key === key && kept.browser.alive()) {
            try {
                await kept.browser.nextCase(pageOptions);
                this.current = kept;
                return kept.browser;
            } catch {
                // It could not be made ready: a new one below.
            }
        }
        if (kept)
            await this.closeOne(kept);
        const browser = await (await browserClass(engine)).launch(launch);
        this.current = this[slot] = { key, slot, browser };
        return browser;
    }

    async closeOne(kept) {
        this.forget(kept);
        await withTimeout(kept.browser.close(), 'the browser to close', 30000).catch(() => kept.browser.kill());
    }

    forget(kept) {
        if (this[kept.slot] === kept)
            this[kept.slot] = null;
        if (this.current === kept)
            this.current = null;
        if (this.keptPage?.browser === kept.browser) {
            this.keptPage.page.served.server.close();
            this.keptPage = null;
        }
    }

    async close() {
        for (const kept of [this.usual, this.other].filter(Boolean))
            await this.closeOne(kept);
    }

    // At once, when a case has run out of time: whatever it still waits for then fails. The
    // browser of that case goes; one kept waiting for later cases stays.
    kill() {
        const kept = this.current;
        if (kept) {
            this.forget(kept);
            kept.browser.kill();
        }
    }
}
