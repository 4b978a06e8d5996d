// The page's side of the web build, an Emscripten JavaScript library (linked with --js-library,
// src/web/CMakeLists.txt): the listeners that hand the program its keys and buttons, and the
// console's lines (src/console/console_web.cpp). Its
// functions run in the program's module, where Module and the program's own exported
// functions (_exemploWebKey and the others, src/web/web_input.cpp) are.
mergeInto(LibraryManager.library, {
    // Emscripten's GLUT differs from freeglut here (BackSpace, Delete, Ctrl+letter, the right-hand
    // modifiers, shifted symbols, the wheel), so its own keyboard and mouse handlers stay unset
    // and these listeners take their place: a character key as the byte X gives it, other keys
    // as GLUT's special codes, the wheel as buttons 3 to 6 with a press and a release. Whatever
    // reaches the program has no effect of the browser's own: no scrolling, no menu, no help
    // page, no reload. The buttons are the canvas's; the keys go to the element over it that
    // holds the keyboard focus (Module.keys, the page's #picture-keys): only an element that
    // takes text gets what the browser's input method composes, a dead key and its letter.
    exemploWebListen: function () {
        var canvas = Module['canvas'];
        var keys = Module['keys'] || canvas;
        function focusKeys() { keys.focus({preventScroll : true}); }
        var pointer = {x : 0, y : 0};
        var pressedHere = {};
        function deliver(call) {
            if (Module['exemploEnded'])
                return;
            try {
                call();
            } catch (e) {
                // The way out of the program (exit) unwinds through here.
                if (!(e && e.name === 'ExitStatus') && e !== 'unwind')
                    throw e;
            }
        }
        // The program's own pixel, 0 to 399 each way over the picture, however large the page
        // shows it: on a narrow screen the canvas is drawn smaller than its 400 pixels.
        function place(event) {
            var box = canvas.getBoundingClientRect();
            return {
                x : Math.floor((event.clientX - box.left) * canvas.width / box.width),
                y : Math.floor((event.clientY - box.top) * canvas.height / box.height)
            };
        }
        var specials = {
            ArrowLeft : 100, ArrowUp : 101, ArrowRight : 102, ArrowDown : 103, PageUp : 104, PageDown : 105,
            Home : 106, End : 107, Insert : 108, NumLock : 109, Clear : 110
        };
        var modifiers = {Shift : 112, Control : 114, Alt : 116, Meta : 118};
        var namedBytes = {Enter : 13, Tab : 9, Backspace : 8, Delete : 127, Escape : 27};
        function has(table, key) { return Object.prototype.hasOwnProperty.call(table, key); }
        var keypad = 3;  // KeyboardEvent.DOM_KEY_LOCATION_NUMPAD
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
            // The right-hand key of a pair has the next code.
            if (has(modifiers, key))
                return modifiers[key] + (event.location === 2 ? 1 : 0);
            return null;
        }
        // As X's XLookupString: the character's Latin-1 byte, with Control applied as X applies it.
        // A character that comes with Ctrl and Alt both held is AltGr's, as browsers on Windows
        // report AltGr: [ on a Portuguese keyboard is AltGr+8. Control is never applied to it,
        // which X would, so a real Ctrl+Alt+[ is [ here, not ESC.
        function characterByte(event) {
            var key = event.key;
            if (has(namedBytes, key))
                return namedBytes[key];
            if (Array.from(key).length !== 1)
                return null;
            var c = key.codePointAt(0);
            if (c > 255)
                return null;
            if (event.ctrlKey && !event.altKey) {
                if ((c >= 64 && c < 127) || c === 32)
                    c &= 31;
                else if (c === 50)
                    c = 0;
                else if (c >= 51 && c <= 55)
                    c -= 24;
                else if (c === 56)
                    c = 127;
                else if (c === 47)
                    c = 31;
            }
            return c;
        }
        // A composed letter, or text a phone's keyboard sends: each character with a Latin-1
        // byte, as if typed (others have none, as on X). The element is emptied after each.
        function deliverText(text) {
            Array.from(text).forEach(function(character) {
                var c = character.codePointAt(0);
                if (c <= 255)
                    deliver(function() { _exemploWebKey(c, pointer.x, pointer.y); });
            });
        }
        keys.addEventListener('keydown', function(event) {
            // X does not repeat a held modifier. While the browser's input method composes (a
            // dead key, then its letter), the keys are its own: what it composes comes at the
            // composition's end. A dead key where the browser composes nothing gives nothing.
            if (Module['exemploEnded'] || (event.repeat && has(modifiers, event.key)))
                return;
            if (event.isComposing || event.keyCode === 229 || event.key === 'Dead')
                return;
            // Shift+Tab gives X no byte (ISO_Left_Tab): here it is the keyboard's way out of the
            // picture, to the buttons, and the browser moves the focus.
            if (event.key === 'Tab' && event.shiftKey)
                return;
            var special = specialCode(event);
            var byte = special === null ? characterByte(event) : null;
            if (special === null && byte === null)
                return;
            event.preventDefault();
            if (special !== null)
                deliver(function() { _exemploWebSpecial(special, pointer.x, pointer.y); });
            else
                deliver(function() { _exemploWebKey(byte, pointer.x, pointer.y); });
        });
        keys.addEventListener('compositionend', function(event) {
            if (event.data)
                deliverText(event.data);
            keys.textContent = '';
        });
        keys.addEventListener('input', function(event) {
            if (event.isComposing)
                return;
            if (event.inputType === 'insertText' && event.data)
                deliverText(event.data);
            keys.textContent = '';
        });
        // Alt let go alone opens Firefox's menu bar, which then takes the next key from the page.
        keys.addEventListener('keyup', function(event) {
            if (event.key === 'Alt')
                event.preventDefault();
        });
        // DOM numbers the buttons left 0, middle 1, right 2, back 3, forward 4; X numbers back
        // and forward 8 and 9, which GLUT passes on one lower.
        function glutButton(domButton) { return domButton <= 2 ? domButton : domButton + 4; }
        canvas.addEventListener('mousemove', function(event) { pointer = place(event); });
        canvas.addEventListener('mousedown', function(event) {
            if (Module['exemploEnded'])
                return;
            event.preventDefault();
            focusKeys();
            pointer = place(event);
            pressedHere[event.button] = true;
            deliver(function() { _exemploWebMouse(glutButton(event.button), 0, pointer.x, pointer.y); });
        });
        // A release belongs to the window where the button went down, wherever the pointer is.
        window.addEventListener('mouseup', function(event) {
            if (Module['exemploEnded'] || !pressedHere[event.button])
                return;
            delete pressedHere[event.button];
            event.preventDefault();
            pointer = place(event);
            deliver(function() { _exemploWebMouse(glutButton(event.button), 1, pointer.x, pointer.y); });
        }, true);
        // One notch, one click of a wheel button: up 3, down 4, left 5, right 6.
        canvas.addEventListener('wheel', function(event) {
            if (Module['exemploEnded'])
                return;
            event.preventDefault();
            var button = event.deltaY < 0 ? 3 : event.deltaY > 0 ? 4 : event.deltaX < 0 ? 5 : event.deltaX > 0 ? 6 : -1;
            if (button < 0)
                return;
            pointer = place(event);
            deliver(function() {
                _exemploWebMouse(button, 0, pointer.x, pointer.y);
                _exemploWebMouse(button, 1, pointer.x, pointer.y);
            });
        }, {passive : false});
        canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });

        // A finger on the picture is the left button, pressed where it lands and released where it
        // leaves; a second finger meanwhile does nothing. Taken here rather than left to the
        // browser, so that no mouse events follow, and no zoom, scrolling or menu.
        var finger = null;
        if (typeof GLUT !== 'undefined') {
            // Emscripten's GLUT turns touches into mouse events of its own, and would twice.
            ['touchstart', 'touchmove', 'touchend'].forEach(function(type) { window.removeEventListener(type, GLUT.touchHandler, true); });
        }
        function fingerIn(event) {
            for (var i = 0; i < event.changedTouches.length; ++i)
                if (event.changedTouches[i].identifier === finger)
                    return event.changedTouches[i];
            return null;
        }
        canvas.addEventListener('touchstart', function(event) {
            event.preventDefault();
            if (Module['exemploEnded'] || finger !== null)
                return;
            var touch = event.changedTouches[0];
            finger = touch.identifier;
            focusKeys();
            pointer = place(touch);
            deliver(function() { _exemploWebMouse(0, 0, pointer.x, pointer.y); });
        }, {passive : false});
        canvas.addEventListener('touchmove', function(event) {
            event.preventDefault();
            var touch = fingerIn(event);
            if (touch)
                pointer = place(touch);
        }, {passive : false});
        function fingerLifted(event) {
            var touch = fingerIn(event);
            if (!touch)
                return;
            event.preventDefault();
            finger = null;
            pointer = place(touch);
            deliver(function() { _exemploWebMouse(0, 1, pointer.x, pointer.y); });
        }
        canvas.addEventListener('touchend', fingerLifted, {passive : false});
        // The browser took the touch over: the button still comes up, where the finger last was.
        canvas.addEventListener('touchcancel', fingerLifted, {passive : false});

        // The page's buttons, one for each control: each hands the program exactly the event of its
        // key, function key or mouse button; a mouse button is pressed and released at the centre.
        var centre = {x : canvas.width / 2, y : canvas.height / 2};
        Array.prototype.forEach.call(document.querySelectorAll('[data-exemplo-key], [data-exemplo-special], [data-exemplo-button]'), function(control) {
            var key = control.getAttribute('data-exemplo-key');
            var special = control.getAttribute('data-exemplo-special');
            var button = control.getAttribute('data-exemplo-button');
            control.addEventListener('click', function(event) {
                if (Module['exemploEnded'])
                    return;
                // Pressed with a finger or a pointer, the keys go back to the picture; pressed from
                // the keyboard, the focus stays on the button, for the next Tab.
                if (event.detail > 0)
                    focusKeys();
                if (key !== null)
                    deliver(function() { _exemploWebKey(Number(key), pointer.x, pointer.y); });
                else if (special !== null)
                    deliver(function() { _exemploWebSpecial(Number(special), pointer.x, pointer.y); });
                else {
                    pointer = centre;
                    deliver(function() {
                        _exemploWebMouse(Number(button), 0, centre.x, centre.y);
                        _exemploWebMouse(Number(button), 1, centre.x, centre.y);
                    });
                }
            });
        });
    },

    // Lines of the console's text, written by the program in UTF-8, each to the page
    // (Module.print, through Emscripten's out). Through the C library's stream a NUL would end
    // its line, and the echo of Ctrl+Space would come as a line cut short and an empty one;
    // here it stays in its line, as on the desktop.
    exemploWebWriteLines: function (bytes, length) {
        var lines = new TextDecoder().decode(HEAPU8.subarray(bytes, bytes + length)).split('\n');
        // Each line ends in a line feed: after the last there is nothing more.
        if (lines[lines.length - 1] === '')
            lines.pop();
        lines.forEach(function(line) { out(line); });
    },

    // The run's end (src/web/web_exit.cpp): no key or button reaches the program after it.
    exemploWebEndInput: function () {
        Module['exemploEnded'] = true;
    },
});
