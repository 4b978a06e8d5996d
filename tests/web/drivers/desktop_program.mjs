// The desktop program in a private X server, beside a browser's page, for the cases that hold
// the page's frames against the desktop's own: its console lines, its window read back pixel
// by pixel from Xvfb's screen, and keys typed at it through XTest.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { poll, sleep } from '../core.mjs';
import { frameOf } from '../png.mjs';
import { XSession, endChild, watchChild } from './x_session.mjs';

// The program's window is 400×400 at the screen's corner (src/app/main.cpp), the whole screen.
const windowSize = 400;

// Xvfb's screen as its frame-buffer file holds it (-fbdir): an XWD image, whose header is
// big-endian 32-bit fields, then the window's name, a colour map and the pixels, each a
// 32-bit word in the server's byte order with the masks the header gives.
export function decodeXwd(file) {
    const field = (i) => file.readUInt32BE(4 * i);
    const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine] = [0, 4, 5, 7, 11, 12].map(field);
    const masks = [14, 15, 16].map(field);
    if (bitsPerPixel !== 32)
        throw new Error(`an XWD image of ${bitsPerPixel} bits a pixel, not read here`);
    const start = headerSize + 12 * field(19);
    const shifts = masks.map((mask) => Math.clz32(1) - Math.clz32(mask & -mask));
    return frameOf(width, height, (x, y) => {
        const offset = start + y * bytesPerLine + 4 * x;
        const word = byteOrder === 0 ? file.readUInt32LE(offset) : file.readUInt32BE(offset);
        return masks.map((mask, i) => ((word & mask) >>> shifts[i]) / 255);
    });
}

export class DesktopProgram {
    // `program`: the desktop build's executable; it is started and has written its help.
    static async start(program, helpLines) {
        const x = await XSession.start({ width: windowSize, height: windowSize, name: 'desktop', frameBuffer: true });
        const desktop = new DesktopProgram(x);
        try {
            desktop.child = x.adopt(spawn(program, [], { stdio: ['ignore', 'pipe', 'pipe'], env: x.environment({ LC_ALL: 'C.UTF-8' }) }));
            desktop.state = watchChild(desktop.child, 'the desktop program');
            desktop.child.once('error', (error) => { desktop.failure = error.message; });
            desktop.child.stdout.setEncoding('utf8');
            desktop.child.stdout.on('data', (text) => { desktop.output += text; });
            await desktop.waitForLines(helpLines.length, 'its help');
        } catch (error) {
            await desktop.close();
            throw error;
        }
        return desktop;
    }

    constructor(x) {
        this.x = x;
        this.output = '';
        this.cursor = 0;
    }

    lines() {
        return this.output.split('\n').slice(0, -1);
    }

    async waitForLines(count, what) {
        const ended = () => this.failure || this.child.exitCode !== null;
        await poll(() => ended() || this.lines().length >= this.cursor + count, `the desktop program's ${what}`).catch(() => {});
        if (ended() || this.lines().length < this.cursor + count)
            throw new Error(this.failure || this.state.ended(`the desktop program did not write ${what}`));
        this.cursor += count;
    }

    // Types a key and waits for its echo, the `echoes` lines it writes.
    async type(keysym, echoes) {
        await this.x.type(keysym);
        await this.waitForLines(echoes, `echo of ${keysym}`);
    }

    capture() {
        return decodeXwd(readFileSync(join(this.x.root, 'Xvfb_screen0')));
    }

    // The frame once the program has handled everything typed: the tests' marker key (Insert,
    // which the program only echoes) is typed and its echo awaited, which comes after the frame
    // for the keys before it; then the frame as two reads a little apart agree on it.
    async stillFrame() {
        await this.type('Insert', 1);
        let last = null;
        return poll(async () => {
            await sleep(100);
            const now = this.capture();
            const still = last && sameFrame(last, now);
            last = now;
            return still ? now : null;
        }, 'the desktop program\'s frame to stay the same');
    }

    async close() {
        if (this.child)
            await endChild(this.child, this.state.exited);
        await this.x.close();
    }
}

function sameFrame(a, b) {
    for (let y = 0; y < a.height; ++y)
        for (let x = 0; x < a.width; ++x)
            if (a.at(x, y).some((channel, i) => channel !== b.at(x, y)[i]))
                return false;
    return true;
}
