// The page's key translation (src/web/key_translation.js) alone, in Node, with no browser: the
// shared key echo table as a US keyboard types it in a browser, then the rows the table has no
// room for: every key with a control character, AltGr, the keypad and the right-hand keys, and
// the first and last value of every range the page hands on.
//   node key_translation_test.mjs --list      the cases, one a line
//   node key_translation_test.mjs CASE        runs one; exit status 0 passed, 1 failed
import translation from '../../src/web/key_translation.js';
import { domKeys } from './drivers/chromium.mjs';
import { check } from './core.mjs';
import { runPlainCases, test } from './runner.mjs';
import { readCaseTable } from './expected.mjs';

// What a key's press hands the program, as key_echo.txt writes it: special:N or key:C.
function handedOf(event) {
    const handed = translation.keyDown(event);
    if (handed === null)
        return null;
    if (handed.special !== undefined)
        return `special:${handed.special}`;
    const c = handed.byte;
    return c > 32 && c < 127 ? `key:${String.fromCharCode(c)}` : `key:\\x${c.toString(16).padStart(2, '0')}`;
}

// A KeyboardEvent's fields for a key as chromium.mjs's table has it, with these held.
function pressOf(domKey, held, extra = {}) {
    const names = held.map((h) => domKeys[h].key);
    return {
        key: domKey.key, location: domKey.location ?? 0, keyCode: domKey.keyCode,
        shiftKey: names.includes('Shift'), ctrlKey: names.includes('Control'), altKey: names.includes('Alt'),
        repeat: false, isComposing: false, ...extra,
    };
}

function expectAll(rows, translate, what) {
    const wrong = rows.filter(([given, expected]) => JSON.stringify(translate(given)) !== JSON.stringify(expected))
        .map(([given, expected]) => `${JSON.stringify(given)}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(translate(given))}`);
    check(wrong.length === 0, `${what}:\n  ${wrong.join('\n  ')}`);
}

// Each held key is pressed in turn, each seeing those before it, then the key itself; the help
// that h and H bring is the program's, not the page's.
test('KeyEchoTable.EveryKeyHandsTheProgramWhatItEchoes', () => {
    const rows = readCaseTable('key_echo.txt').map(([, name, keysym, held, ...output]) => {
        const holding = [...(held === '-' ? [] : held.split(',')), ...(domKeys[keysym].shift ? ['Shift_L'] : [])];
        return [{ name, keysym, holding: [...new Set(holding)] }, output.filter((token) => token !== 'help')];
    });
    check(rows.length > 100, `only ${rows.length} rows read from key_echo.txt`);
    expectAll(rows, ({ keysym, holding }) => [
        ...holding.map((h, i) => handedOf(pressOf(domKeys[h], holding.slice(0, i)))),
        handedOf(pressOf(domKeys[keysym], holding)),
    ].filter((handed) => handed !== null), 'the key echo table');
});

// Ctrl and each character that has a control character, as X's XLookupString makes it: @ to _
// and ` to ~ keep their low five bits, space is NUL, and the digits row: 2 NUL, 3 to 7 ESC to
// US, 8 DEL, / US. The others, and letters beyond ASCII, stay themselves.
test('Control.EveryKeyWithAControlCharacterAndTheKeysWithout', () => {
    const controlled = [
        ['@', 0], ['A', 1], ['Z', 26], ['[', 27], ['\\', 28], [']', 29], ['^', 30], ['_', 31],
        ['`', 0], ['a', 1], ['m', 13], ['z', 26], ['{', 27], ['|', 28], ['}', 29], ['~', 30], [' ', 0],
        ['2', 0], ['3', 27], ['4', 28], ['5', 29], ['6', 30], ['7', 31], ['8', 127], ['/', 31],
        ['0', 48], ['1', 49], ['9', 57], ['-', 45], ['=', 61], ['.', 46], ['?', 63], ['!', 33], ['\u00E7', 231], ['\u00FF', 255],
    ];
    expectAll(controlled, (key) => translation.keyDown({ key, ctrlKey: true }).byte, 'Ctrl and a character');
});

// AltGr as browsers on Windows report it, Ctrl and Alt together: the character as it comes.
// Alt alone changes nothing; AltGr's own key (AltGraph on Linux) gives X no special key.
test('AltGr.ACharacterWithCtrlAndAltIsItselfAndAltAloneChangesNothing', () => {
    expectAll([
        [{ key: '[', ctrlKey: true, altKey: true }, { byte: 91 }],
        [{ key: '@', ctrlKey: true, altKey: true }, { byte: 64 }],
        [{ key: '\u20AC', ctrlKey: true, altKey: true }, null],
        [{ key: 'a', altKey: true }, { byte: 97 }],
        [{ key: 'AltGraph', location: 2 }, null],
    ], (event) => translation.keyDown(event), 'AltGr');
});

test('KeypadAndRightHand.EachKeyAsXNamesIt', () => {
    expectAll([
        [{ key: 'Delete', location: 3 }, { special: 111 }],
        [{ key: 'Delete', location: 0 }, { byte: 127 }],
        [{ key: 'Enter', location: 3 }, { byte: 13 }],
        [{ key: '5', location: 3 }, { byte: 53 }],
        [{ key: '*', location: 3 }, { byte: 42 }],
        [{ key: 'Shift', location: 1 }, { special: 112 }],
        [{ key: 'Shift', location: 2 }, { special: 113 }],
        [{ key: 'Control', location: 2 }, { special: 115 }],
        [{ key: 'Alt', location: 2 }, { special: 117 }],
        [{ key: 'Meta', location: 1 }, { special: 118 }],
        [{ key: 'Meta', location: 2 }, { special: 119 }],
    ], (event) => translation.keyDown(event), 'the keypad and the right-hand keys');
});

// The ends of each range: GLUT's function keys and other special keys, the bytes of a key's
// character, of a composition's or an input method's text, and the buttons and wheel.
test('Ranges.TheFirstAndLastOfEachAndTheFirstBeyond', () => {
    expectAll([
        ['F1', { special: 1 }], ['F12', { special: 12 }], ['F13', null], ['F0', null],
        ['ArrowLeft', { special: 100 }], ['Clear', { special: 110 }], ['NumLock', { special: 109 }],
        [' ', { byte: 32 }], ['~', { byte: 126 }], ['\u00A0', { byte: 160 }], ['\u00FF', { byte: 255 }],
        ['\u0100', null], ['\u20AC', null], ['\u{1F600}', null], ['Unidentified', null], ['CapsLock', null],
    ], (key) => translation.keyDown({ key }), 'a key');
    expectAll([
        ['\u00E9', [233]], ['\u00FF\u0100', [255]], ['a\u{1F600}b', [97, 98]], ['', []], ['\u00E7\u00E3o', [231, 227, 111]],
    ], (text) => translation.textBytes(text), 'text');
    expectAll([[0, 0], [1, 1], [2, 2], [3, 7], [4, 8]], (button) => translation.glutButton(button), 'a button');
    expectAll([
        [[0, -1], 3], [[0, 1], 4], [[-1, 0], 5], [[1, 0], 6], [[0, 0], null], [[5, -120], 3], [[-0.5, 0], 5],
    ], ([x, y]) => translation.wheelButton(x, y), 'the wheel');
});

// What the browser keeps: a modifier's repeat, the keys of a composition under way, a dead key
// where nothing composes, and Shift+Tab, the keyboard's way to the buttons. A letter's repeat is
// a key of its own, as X's repeats are.
test('KeysThePageLeaves.RepeatsOfModifiersCompositionsDeadKeysAndShiftTab', () => {
    expectAll([
        [{ key: 'Shift', location: 1, repeat: true }, null],
        [{ key: 'Control', location: 2, repeat: true }, null],
        [{ key: 'a', repeat: true }, { byte: 97 }],
        [{ key: 'e', isComposing: true }, null],
        [{ key: 'Process', keyCode: 229 }, null],
        [{ key: 'Dead' }, null],
        [{ key: 'Tab', shiftKey: true }, null],
        [{ key: 'Tab' }, { byte: 9 }],
    ], (event) => translation.keyDown(event), 'keys the page leaves to the browser');
});

await runPlainCases();
