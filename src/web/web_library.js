// The page's side of the web build, an Emscripten JavaScript library (linked with --js-library,
// src/web/CMakeLists.txt): the listeners that hand the program its keys and buttons, through
// the translation in key_translation.js, and the console's lines (src/console/console_web.cpp).
// Its functions run in the program's module, where Module and the program's own exported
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
        var translation = exemploKeyTranslation;
        // A composed letter, or text a phone's keyboard sends, character by character as if typed.
        function deliverText(text) {
            translation.textBytes(text).forEach(function(c) {
                deliver(function() { _exemploWebKey(c, pointer.x, pointer.y); });
            });
        }
        keys.addEventListener('keydown', function(event) {
            if (Module['exemploEnded'])
                return;
            var handed = translation.keyDown(event);
            if (handed === null)
                return;
            event.preventDefault();
            if (handed.special !== undefined)
                deliver(function() { _exemploWebSpecial(handed.special, pointer.x, pointer.y); });
            else
                deliver(function() { _exemploWebKey(handed.byte, pointer.x, pointer.y); });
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
        canvas.addEventListener('mousemove', function(event) { pointer = place(event); });
        canvas.addEventListener('mousedown', function(event) {
            if (Module['exemploEnded'])
                return;
            event.preventDefault();
            focusKeys();
            pointer = place(event);
            pressedHere[event.button] = true;
            deliver(function() { _exemploWebMouse(translation.glutButton(event.button), 0, pointer.x, pointer.y); });
        });
        // A release belongs to the window where the button went down, wherever the pointer is.
        window.addEventListener('mouseup', function(event) {
            if (Module['exemploEnded'] || !pressedHere[event.button])
                return;
            delete pressedHere[event.button];
            event.preventDefault();
            pointer = place(event);
            deliver(function() { _exemploWebMouse(translation.glutButton(event.button), 1, pointer.x, pointer.y); });
        }, true);
        // One notch, one click of a wheel button.
        canvas.addEventListener('wheel', function(event) {
            if (Module['exemploEnded'])
                return;
            event.preventDefault();
            var button = translation.wheelButton(event.deltaX, event.deltaY);
            if (button === null)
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
