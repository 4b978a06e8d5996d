// What the page hands the program for a key, a composition, typed text, a wheel or a button, as
// freeglut on X11 hands over the same: the tables and the arithmetic alone, no DOM, so that the
// page's listeners (web_library.js) only call them and Node's tests run them over a table
// (tests/web/key_translation_test.mjs). The build puts this file before the program (--pre-js);
// Node reads it as a module.
var exemploKeyTranslation = (function () {
    // GLUT's special keys for the keys that are not characters.
    var specials = {
        ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103, PageUp: 104, PageDown: 105,
        Home: 106, End: 107, Insert: 108, NumLock: 109, Clear: 110,
    };
    // The left-hand key of each pair; the right-hand one has the next code.
    var modifiers = { Shift: 112, Control: 114, Alt: 116, Meta: 118 };
    var namedBytes = { Enter: 13, Tab: 9, Backspace: 8, Delete: 127, Escape: 27 };
    var keypad = 3; // KeyboardEvent.DOM_KEY_LOCATION_NUMPAD
    var right = 2; // KeyboardEvent.DOM_KEY_LOCATION_RIGHT
    function has(table, key) { return Object.prototype.hasOwnProperty.call(table, key); }

    function specialCode(event) {
        var key = event.key;
        // The keypad's Delete (NumLock off) is a special key on X; the other Delete is a byte.
        if (key === 'Delete' && event.location === keypad)
            return 111;
        var functionKey = /^F([1-9]|1[0-2])$/.exec(key);
        if (functionKey)
            return Number(functionKey[1]);
        if (has(specials, key))
            return specials[key];
        if (has(modifiers, key))
            return modifiers[key] + (event.location === right ? 1 : 0);
        return null;
    }

    // Control applied to a character as X's XLookupString applies it: @ to ~ and space are their
    // low five bits, 2 is NUL, 3 to 7 are ESC to US, 8 is DEL and / is US; the rest stay.
    function withControl(c) {
        if ((c >= 64 && c < 127) || c === 32)
            return c & 31;
        if (c === 50)
            return 0;
        if (c >= 51 && c <= 55)
            return c - 24;
        if (c === 56)
            return 127;
        if (c === 47)
            return 31;
        return c;
    }

    // The character's Latin-1 byte, with Control applied as X applies it. A character that comes
    // with Ctrl and Alt both held is AltGr's, as browsers on Windows report AltGr: [ on a
    // Portuguese keyboard is AltGr+8. Control is never applied to it, which X would, so a real
    // Ctrl+Alt+[ is [ here, not ESC.
    function characterByte(event) {
        var key = event.key;
        if (has(namedBytes, key))
            return namedBytes[key];
        if (Array.from(key).length !== 1)
            return null;
        var c = key.codePointAt(0);
        if (c > 255)
            return null;
        return event.ctrlKey && !event.altKey ? withControl(c) : c;
    }

    return {
        // A key's press (the fields of a KeyboardEvent): { special: code } or { byte: b } for the
        // program, or null where nothing reaches it and the browser keeps the key's own use.
        keyDown: function (event) {
            // X does not repeat a held modifier. While the browser's input method composes (a
            // dead key, then its letter), the keys are its own: what it composes comes at the
            // composition's end. A dead key where the browser composes nothing gives nothing.
            if (event.repeat && has(modifiers, event.key))
                return null;
            if (event.isComposing || event.keyCode === 229 || event.key === 'Dead')
                return null;
            // Shift+Tab gives X no byte (ISO_Left_Tab): here it is the keyboard's way out of the
            // picture, to the buttons, and the browser moves the focus.
            if (event.key === 'Tab' && event.shiftKey)
                return null;
            var special = specialCode(event);
            if (special !== null)
                return { special: special };
            var byte = characterByte(event);
            return byte === null ? null : { byte: byte };
        },

        // A composed letter, or text a phone's keyboard sends: each character with a Latin-1 byte,
        // as if typed; others have none, as on X.
        textBytes: function (text) {
            return Array.from(text).map(function (character) { return character.codePointAt(0); })
                .filter(function (c) { return c <= 255; });
        },

        // DOM numbers the buttons left 0, middle 1, right 2, back 3, forward 4; X numbers back and
        // forward 8 and 9, which GLUT passes on one lower.
        glutButton: function (domButton) { return domButton <= 2 ? domButton : domButton + 4; },

        // One notch, one click of a wheel button: up 3, down 4, left 5, right 6; none for a wheel
        // event that moves neither way.
        wheelButton: function (deltaX, deltaY) {
            return deltaY < 0 ? 3 : deltaY > 0 ? 4 : deltaX < 0 ? 5 : deltaX > 0 ? 6 : null;
        },
    };
})();

if (typeof module === 'object')
    module.exports = exemploKeyTranslation;
