// The PNG reader that the browser cases' probes read screenshots with (png.mjs): images written
// here with every row filter, in both kinds the browsers write, read back byte for byte; a cut
// rectangle; and the kinds it does not read, refused by name rather than misread.
//   node png_test.mjs --list      the cases, one a line
//   node png_test.mjs CASE        runs one; exit status 0 passed, 1 failed
import { deflateSync } from 'node:zlib';

import { check } from './core.mjs';
import { runPlainCases, test } from './runner.mjs';
import { chunk, cropPng, decodePng, readPng, signature } from './png.mjs';

// Pixels that take every byte value in turn, so that the filters' sums wrap past 255 and
// Paeth's three predictors each win somewhere.
function sampleImage(width, height, channels) {
    const pixels = Buffer.alloc(width * height * channels);
    let state = 12345;
    for (let i = 0; i < pixels.length; ++i) {
        state = (state * 1103515245 + 12345) >>> 0;
        pixels[i] = state >>> 24;
    }
    return { width, height, channels, pixels };
}

// Two rows where Paeth's predictor has ties, which its order settles: in red the left pixel
// and the one above-left are as near, in green the one above and the one above-left.
function paethTies(channels) {
    const rows = [[100, 100, 100, 255, 110, 80, 7, 9], [80, 110, 30, 40, 200, 201, 202, 203]];
    const pixels = Buffer.from(rows.flatMap((row) => [...row.slice(0, channels), ...row.slice(4, 4 + channels)]));
    return { width: 2, height: 2, channels, pixels };
}

function paeth(left, above, upLeft) {
    const p = left + above - upLeft;
    const pa = Math.abs(p - left), pb = Math.abs(p - above), pc = Math.abs(p - upLeft);
    return pa <= pb && pa <= pc ? left : pb <= pc ? above : upLeft;
}

// The image as a PNG whose row y is filtered with filterOf(y), its data split over two IDAT
// chunks as encoders that write in blocks do. Written from the PNG format's own definitions.
function filteredPng({ width, height, channels, pixels }, filterOf, colourType = channels === 4 ? 6 : 2) {
    const stride = width * channels;
    const raw = Buffer.alloc(height * (stride + 1));
    for (let y = 0; y < height; ++y) {
        const filter = filterOf(y);
        raw[y * (stride + 1)] = filter;
        for (let x = 0; x < stride; ++x) {
            const value = pixels[y * stride + x];
            const left = x >= channels ? pixels[y * stride + x - channels] : 0;
            const above = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
            const predicted = [0, left, above, (left + above) >> 1, paeth(left, above, upLeft)][filter] ?? 0;
            raw[y * (stride + 1) + 1 + x] = (value - predicted) & 255;
        }
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;
    header[9] = colourType;
    const data = deflateSync(raw);
    const half = data.length >> 1;
    return Buffer.concat([
        signature,
        chunk('IHDR', header), chunk('IDAT', data.subarray(0, half)), chunk('IDAT', data.subarray(half)),
        chunk('IEND', Buffer.alloc(0)),
    ]);
}

function firstDifference(a, b) {
    for (let i = 0; i < Math.min(a.length, b.length); ++i)
        if (a[i] !== b[i])
            return `byte ${i}: ${a[i]}, expected ${b[i]}`;
    return a.length === b.length ? null : `${a.length} bytes, expected ${b.length}`;
}

test('Filters.EveryRowFilterReadsBackExactlyInRgbAndRgba', () => {
    for (const channels of [3, 4]) {
        // Each filter on the first row too, where the row above is taken as zeros.
        for (const [what, image, filterOf] of [
            ['filters 0 to 4 in turn', sampleImage(7, 10, channels), (y) => y % 5],
            ['filters 4 down to 0 in turn', sampleImage(7, 10, channels), (y) => 4 - (y % 5)],
            ['Paeth\'s ties', paethTies(channels), () => 4],
        ]) {
            const read = readPng(filteredPng(image, filterOf));
            check(read.width === image.width && read.height === image.height && read.channels === channels,
                `${what}, ${channels} channels: read as ${read.width}x${read.height}, ${read.channels} channels`);
            const difference = firstDifference(read.pixels, image.pixels);
            check(difference === null, `${what}, ${channels} channels: ${difference}`);
        }
    }
});

test('Filters.OnlyTheRowsAskedForAreRead', () => {
    const image = sampleImage(5, 8, 3);
    const read = readPng(filteredPng(image, (y) => y % 5), 3);
    const stride = 5 * 3;
    check(firstDifference(read.pixels.subarray(0, 3 * stride), image.pixels.subarray(0, 3 * stride)) === null,
        'the first three rows differ from the image\'s');
    check(read.pixels.subarray(3 * stride).every((byte) => byte === 0), 'rows past the third were read');
});

test('Crop.ARectangleInWholePixelsTakesInThePixelsItsEdgesCut', () => {
    // Cut into a PNG of its own, and read as a frame of the whole image, alike.
    const image = sampleImage(6, 5, 4);
    const png = filteredPng(image, (y) => y % 5);
    const stride = 6 * 4;
    for (const [what, rectangle, [left, top, right, bottom]] of [
        ['whole pixels', { x: 1, y: 2, width: 3, height: 2 }, [1, 2, 4, 4]],
        ['fractional edges', { x: 1.5, y: 0.5, width: 2, height: 2 }, [1, 0, 4, 3]],
        ['past the right and bottom', { x: 4, y: 3, width: 10, height: 10 }, [4, 3, 6, 5]],
    ]) {
        const cut = readPng(cropPng(png, rectangle));
        check(cut.width === right - left && cut.height === bottom - top && cut.channels === 4,
            `${what}: ${cut.width}x${cut.height}, ${cut.channels} channels, expected ${right - left}x${bottom - top}, 4`);
        const expected = Buffer.concat(Array.from({ length: bottom - top },
            (_, row) => image.pixels.subarray((top + row) * stride + left * 4, (top + row) * stride + right * 4)));
        const difference = firstDifference(cut.pixels, expected);
        check(difference === null, `${what}: ${difference}`);
        // The frame of the same box, read from the whole image, holds the same pixels, and its
        // bytes whole are the cut's red, green and blue.
        const frame = decodePng(png, rectangle);
        check(frame.width === cut.width && frame.height === cut.height, `${what}: the box's frame is ${frame.width}x${frame.height}`);
        const rgb = Buffer.from(Array.from({ length: cut.width * cut.height * 4 }, (_, i) => expected[i]).filter((_, i) => i % 4 !== 3));
        const rgbDifference = firstDifference(frame.rgb, rgb);
        check(rgbDifference === null, `${what}: the box's frame's bytes: ${rgbDifference}`);
        for (let y = 0; y < frame.height; ++y)
            for (let x = 0; x < frame.width; ++x)
                check(frame.at(x, y).every((c, k) => c === expected[(y * frame.width + x) * 4 + k] / 255), `${what}: the box's frame at ${x}, ${y}`);
    }
    let refusal = null;
    try {
        cropPng(png, { x: 6, y: 0, width: 2, height: 2 });
    } catch (error) {
        refusal = error.message;
    }
    check(/outside the 6x5 screenshot/.test(refusal ?? ''), `a rectangle beyond the image: ${refusal ?? 'no error'}`);
});

test('Errors.OtherKindsAreRefusedByNameNotMisread', () => {
    const image = sampleImage(4, 3, 3);
    const good = filteredPng(image, () => 0);
    const withHeaderByte = (index, value) => {
        const png = Buffer.from(good);
        png[8 + 8 + index] = value;
        return png;
    };
    for (const [what, png, said] of [
        ['a JPEG', Buffer.from([0xff, 0xd8, 0xff, 0xe0, 0, 0x10, 0x4a, 0x46, 0x49, 0x46]), /not a PNG/],
        ['16 bits a channel', withHeaderByte(8, 16), /depth 16/],
        ['a palette', filteredPng(image, () => 0, 3), /colour type 3/],
        ['grey', filteredPng(image, () => 0, 0), /colour type 0/],
        ['interlaced', withHeaderByte(12, 1), /interlace 1/],
        ['a row filter beyond the five', filteredPng(image, (y) => (y === 2 ? 5 : 0)), /filter 5/],
    ]) {
        let refusal = null;
        try {
            readPng(png);
        } catch (error) {
            refusal = error.message;
        }
        check(said.test(refusal ?? ''), `${what}: ${refusal ?? 'read without an error'}`);
    }
});

await runPlainCases();
