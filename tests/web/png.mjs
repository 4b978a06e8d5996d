// Cuts a rectangle out of a PNG, for a browser that gives only the whole viewport (WebKitGTK's
// element screenshot comes back black): 8-bit RGB or RGBA, not interlaced, in and out.
import { deflateSync, inflateSync } from 'node:zlib';

export const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

// The image's bytes, row after row, without the filters: all its rows, or the first `rows`.
// A screenshot is read for each wait on the page, so each filter has a loop of its own.
export function readPng(png, rows = Infinity) {
    if (!png.subarray(0, 8).equals(signature))
        throw new Error('not a PNG');
    let offset = 8;
    let width = 0, height = 0, channels = 0;
    const data = [];
    while (offset < png.length) {
        const length = png.readUInt32BE(offset);
        const type = png.toString('latin1', offset + 4, offset + 8);
        const body = png.subarray(offset + 8, offset + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || body[12] !== 0 || (body[9] !== 2 && body[9] !== 6))
                throw new Error(`a PNG of a kind not read here (depth ${body[8]}, colour type ${body[9]}, interlace ${body[12]})`);
            channels = body[9] === 6 ? 4 : 3;
        } else if (type === 'IDAT') {
            data.push(body);
        }
        offset += 12 + length;
    }
    const raw = inflateSync(Buffer.concat(data));
    const stride = width * channels;
    const pixels = Buffer.alloc(height * stride);
    for (let y = 0; y < Math.min(height, rows); ++y) {
        const filter = raw[y * (stride + 1)];
        const line = y * (stride + 1) + 1;
        const row = y * stride;
        // The row above, or none (zeros) for the first.
        const up = y > 0 ? pixels.subarray(row - stride, row) : Buffer.alloc(stride);
        if (filter === 0) {
            raw.copy(pixels, row, line, line + stride);
        } else if (filter === 1) {
            raw.copy(pixels, row, line, line + channels);
            for (let x = channels; x < stride; ++x)
                pixels[row + x] = raw[line + x] + pixels[row + x - channels];
        } else if (filter === 2) {
            for (let x = 0; x < stride; ++x)
                pixels[row + x] = raw[line + x] + up[x];
        } else if (filter === 3) {
            for (let x = 0; x < channels; ++x)
                pixels[row + x] = raw[line + x] + (up[x] >> 1);
            for (let x = channels; x < stride; ++x)
                pixels[row + x] = raw[line + x] + ((pixels[row + x - channels] + up[x]) >> 1);
        } else if (filter === 4) {
            for (let x = 0; x < channels; ++x)
                pixels[row + x] = raw[line + x] + up[x];
            for (let x = channels; x < stride; ++x) {
                const left = pixels[row + x - channels], above = up[x], upLeft = up[x - channels];
                const p = left + above - upLeft;
                const pa = Math.abs(p - left), pb = Math.abs(p - above), pc = Math.abs(p - upLeft);
                pixels[row + x] = raw[line + x] + (pa <= pb && pa <= pc ? left : pb <= pc ? above : upLeft);
            }
        } else {
            throw new Error(`a PNG row with filter ${filter}`);
        }
    }
    return { width, height, channels, pixels };
}

// A chunk: its length, type, body and CRC.
export function chunk(type, body) {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
}

let crcTable = null;
function crc32(bytes) {
    if (!crcTable) {
        crcTable = new Uint32Array(256);
        for (let n = 0; n < 256; ++n) {
            let c = n;
            for (let k = 0; k < 8; ++k)
                c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
            crcTable[n] = c >>> 0;
        }
    }
    let c = 0xffffffff;
    for (const byte of bytes)
        c = crcTable[(c ^ byte) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
}

export function writePng({ width, height, channels, pixels }) {
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;
    header[9] = channels === 4 ? 6 : 2;
    const stride = width * channels;
    const raw = Buffer.alloc(height * (stride + 1));
    for (let y = 0; y < height; ++y)
        pixels.copy(raw, y * (stride + 1) + 1, y * stride, (y + 1) * stride);
    return Buffer.concat([signature, chunk('IHDR', header), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// The rectangle in whole pixels within an image: a fractional edge takes in the pixel it cuts.
function wholePixels(image, { x, y, width, height }) {
    const left = Math.max(0, Math.floor(x)), top = Math.max(0, Math.floor(y));
    const right = Math.min(image.width, Math.ceil(x + width)), bottom = Math.min(image.height, Math.ceil(y + height));
    if (right <= left || bottom <= top)
        throw new Error(`the rectangle ${JSON.stringify({ x, y, width, height })} is outside the ${image.width}x${image.height} screenshot`);
    return { left, top, right, bottom };
}

export function cropPng(png, box) {
    const image = readPng(png, Math.ceil(box.y + box.height));
    const { left, top, right, bottom } = wholePixels(image, box);
    const { channels } = image;
    const stride = (right - left) * channels;
    const pixels = Buffer.alloc((bottom - top) * stride);
    for (let row = top; row < bottom; ++row)
        image.pixels.copy(pixels, (row - top) * stride, (row * image.width + left) * channels, (row * image.width + right) * channels);
    return writePng({ width: right - left, height: bottom - top, channels, pixels });
}

// A frame as the probes read it: `at(x, y)` gives [r, g, b] from 0 to 1 within it, null beyond.
export function frameOf(width, height, colourWithin) {
    return {
        width,
        height,
        at(x, y) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return null;
            return colourWithin(x, y);
        },
    };
}

// A PNG as the browsers write their screenshots, as a frame: the whole image, or the rectangle
// `box` within it (read once, rows below it left unread, nothing encoded again). `rgb` gives its
// red, green and blue bytes whole, worked out when asked, to compare one frame with another.
export function decodePng(png, box = null) {
    const image = readPng(png, box ? Math.ceil(box.y + box.height) : Infinity);
    const { left, top, right, bottom } = box ? wholePixels(image, box) : { left: 0, top: 0, right: image.width, bottom: image.height };
    const { channels, pixels } = image;
    const stride = image.width * channels;
    const frame = frameOf(right - left, bottom - top, (x, y) => {
        const i = (y + top) * stride + (x + left) * channels;
        return [pixels[i] / 255, pixels[i + 1] / 255, pixels[i + 2] / 255];
    });
    let rgb = null;
    Object.defineProperty(frame, 'rgb', {
        get() {
            if (!rgb) {
                rgb = Buffer.alloc(frame.width * frame.height * 3);
                let o = 0;
                for (let y = top; y < bottom; ++y) {
                    for (let i = y * stride + left * channels, end = y * stride + right * channels; i < end; i += channels) {
                        rgb[o++] = pixels[i];
                        rgb[o++] = pixels[i + 1];
                        rgb[o++] = pixels[i + 2];
                    }
                }
            }
            return rgb;
        },
    });
    return frame;
}
