// The program's controls, read from their one table (docs/controls.md) and written into the
// places that show them: the README's table, the manual page's, and the page's buttons and words.
//   node scripts/controls.mjs           checks each place against the table (scripts/check.sh)
//   node scripts/controls.mjs --write   writes the table's controls into each place
// A place holds its part between two marker lines, "controls, PART: written by ..." and
// "end of the controls, PART", in its own kind of comment; nothing outside them is touched.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repository = join(dirname(fileURLToPath(import.meta.url)), '..');
export const tablePath = 'docs/controls.md';

// The rows of a table of the file headed `heading`, each as its cells, with the line each is on.
function tableRows(lines, heading) {
    const header = lines.findIndex((line) => line.startsWith(heading));
    if (header < 0)
        throw new Error(`${tablePath}: no table headed "${heading}"`);
    const rows = [];
    for (let i = header + 2; i < lines.length && lines[i].startsWith('|'); ++i)
        rows.push({ where: `${tablePath}:${i + 1}`, cells: lines[i].split('|').slice(1, -1).map((cell) => cell.trim()) });
    return rows;
}

// The words the Control column may use, from the file's table of them: { word: { kind, code } }.
function readWords(lines) {
    const words = {};
    for (const { where, cells: [word, kind, code] } of tableRows(lines, '| Word |')) {
        if (!['key', 'special', 'button'].includes(kind) || !/^\d+$/.test(code))
            throw new Error(`${where}: a word's event is key, special or button, and its code a number`);
        words[word] = { kind, code: Number(code) };
    }
    return words;
}

// One key or button of the Control column as the event the program is handed: a character
// key's byte (Latin-1), a special key's GLUT code, or a GLUT mouse button.
function eventOf(word, words, where) {
    const character = /^`(.)`$/u.exec(word);
    if (character && character[1].codePointAt(0) <= 0xff)
        return { kind: 'key', code: character[1].codePointAt(0), text: character[1] };
    const functionKey = /^F([1-9]|1[0-2])$/.exec(word);
    if (functionKey)
        return { kind: 'special', code: Number(functionKey[1]), text: word };
    if (Object.hasOwn(words, word))
        return { ...words[word], text: word };
    throw new Error(`${where}: "${word}" is no key or mouse button this table knows (see its notes)`);
}

// The rows of the table: { control, events, does, pt: { button, name, line }, en: {...} }.
export function readControls(root = repository) {
    const lines = readFileSync(join(root, tablePath), 'utf8').split('\n');
    const words = readWords(lines);
    const controls = [];
    for (const { where, cells } of tableRows(lines, '| Control |')) {
        if (cells.length !== 8)
            throw new Error(`${where}: ${cells.length} cells, not 8`);
        const [control, does, ptButton, ptName, ptLine, enButton, enName, enLine] = cells;
        const events = control.split(/,\s*/).map((word) => eventOf(word, words, where));
        if (!does || Boolean(ptButton) !== Boolean(enButton) || Boolean(ptButton) !== Boolean(ptName) || Boolean(enButton) !== Boolean(enName))
            throw new Error(`${where}: a row needs what it does, and a button has its text and name in both languages`);
        controls.push({
            control, events, does,
            pt: { button: ptButton, name: ptName, line: ptLine },
            en: { button: enButton, name: enName, line: enLine },
        });
    }
    if (controls.length === 0)
        throw new Error(`${tablePath}: the table has no rows`);
    return controls;
}

// The page's words for a row's button: data-text and data-label's keys, as its event says.
const wordKey = (control) => `${control.events[0].kind}${control.events[0].code}`;

const jsString = (text) => `'${text.replace(/\\/g, '\\\\').replace(/'/g, '\\\'')}'`;

// The manual page's text: a hyphen that stands for the minus key is roff's \-.
const roff = (text) => text.replace(/\\/g, '\\e').replace(/-/g, '\\-');

function manualControl(control) {
    const words = control.events.map((event) => roff(event.text));
    const term = words.length === 1 ? `.B ${words[0]}` : `.BR ${words.join(' ", " ')}`;
    const does = control.does[0].toUpperCase() + control.does.slice(1);
    return ['.TP', term, `${does}.`];
}

// The line of controls in one language: each row's part that says something, in order.
const controlsLine = (controls, language) => controls.map((c) => c[language].line).filter(Boolean).join(' · ');

function pageWords(controls, language, indent) {
    const lines = controls.filter((c) => c[language].button).map((c) => {
        const w = c[language];
        return `${indent}${wordKey(c)}: ${jsString(w.button)}, ${wordKey(c)}Name: ${jsString(`${w.button}: ${w.name}`)},`;
    });
    lines.push(`${indent}controls: ${jsString(controlsLine(controls, language))},`);
    return lines;
}

const buttonAttribute = { key: 'data-exemplo-key', special: 'data-exemplo-special', button: 'data-exemplo-button' };

function pageButtons(controls, indent) {
    return controls.filter((c) => c.pt.button).map((c) => {
        const event = c.events[0];
        return `${indent}<button type="button" disabled ${buttonAttribute[event.kind]}="${event.code}" ` +
            `data-text="${wordKey(c)}" data-label="${wordKey(c)}Name"></button>`;
    });
}

// Each place: its file, its part's name, and the lines between its markers (given the
// markers' indentation).
function places(controls) {
    return [
        {
            file: 'README.md', part: 'readme',
            lines: () => ['| Control | What it does |', '|---|---|', ...controls.map((c) => `| ${c.control} | ${c.does} |`)],
        },
        { file: 'packaging/unix/exemplo.6.in', part: 'manual', lines: () => controls.flatMap(manualControl) },
        { file: 'src/web/index.html', part: 'buttons', lines: (indent) => pageButtons(controls, indent) },
        { file: 'src/web/page.js', part: 'pt', lines: (indent) => pageWords(controls, 'pt', indent) },
        { file: 'src/web/page.js', part: 'en', lines: (indent) => pageWords(controls, 'en', indent) },
    ];
}

// The place's part in `text`, written anew: { start, end (line indexes of the markers), lines }.
function findPart(text, place) {
    const lines = text.split('\n');
    const start = lines.findIndex((line) => line.includes(`controls, ${place.part}: written by scripts/controls.mjs`));
    const end = lines.findIndex((line, i) => i > start && line.includes(`end of the controls, ${place.part}`));
    if (start < 0 || end < 0)
        throw new Error(`${place.file}: no markers for the controls' part "${place.part}"`);
    const indent = /^\s*/.exec(lines[start])[0];
    return { lines, start, end, wanted: place.lines(indent) };
}

function main(argv) {
    const write = argv.includes('--write');
    const controls = readControls();
    let differences = 0;
    const texts = new Map();
    for (const place of places(controls)) {
        const path = join(repository, place.file);
        const text = texts.get(path) ?? readFileSync(path, 'utf8');
        const { lines, start, end, wanted } = findPart(text, place);
        const found = lines.slice(start + 1, end);
        const first = wanted.findIndex((line, i) => line !== found[i]);
        if (first < 0 && found.length === wanted.length) {
            texts.set(path, text);
            continue;
        }
        if (write) {
            lines.splice(start + 1, end - start - 1, ...wanted);
            texts.set(path, lines.join('\n'));
            console.log(`controls: wrote the ${place.part} part of ${place.file}`);
            continue;
        }
        ++differences;
        const at = first < 0 ? wanted.length : first;
        console.log(`${place.file}:${start + 2 + at}: the controls' ${place.part} part differs from ${tablePath}`);
        console.log(`    the table makes: ${wanted[at] ?? '(nothing more)'}`);
        console.log(`    the file has:    ${found[at] ?? '(nothing more)'}`);
        texts.set(path, text);
    }
    if (write) {
        for (const [path, text] of texts)
            writeFileSync(path, text);
        return 0;
    }
    if (differences) {
        console.log(`controls: ${differences} part(s) differ; node scripts/controls.mjs --write writes the table's controls into them`);
        return 1;
    }
    console.log(`controls: the README, the manual page and the page hold the ${controls.length} controls of ${tablePath}`);
    return 0;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
    try {
        process.exitCode = main(process.argv.slice(2));
    } catch (error) {
        console.log(`controls: ${error.message}`);
        process.exitCode = 1;
    }
}
