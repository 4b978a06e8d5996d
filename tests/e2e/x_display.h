// A test's own connection to the private X server: finding the program's window, acting
// on it as a person would (keys and buttons through XTest, resizing, closing) and reading
// its pixels back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "capture.h"

// Xlib's own headers define macros (None, Bool, Status) that clash with GoogleTest, so
// they stay inside x_display.cpp; these are the same types under names of our own.
struct _XDisplay;
using WindowId = unsigned long;  // Window
using KeySymbol = unsigned long;  // KeySym; the XK_ constants of <X11/keysym.h> fit

struct WindowGeometry {
    int x = 0;  // on the screen
    int y = 0;
    int width = 0;
    int height = 0;
};

class XDisplay {
public:
    explicit XDisplay(const std::string &name);
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    // A mapped top-level window with this WM_NAME, if there is one now.
    std::optional<WindowId> findTopLevelWindow(const std::string &title);
    std::optional<WindowGeometry> geometry(WindowId window);

    // There is no window manager: the test gives the window the keyboard itself and puts
    // the pointer over it.
    void focus(WindowId window);

    // Gives keys that the server's US keyboard lacks (such as ç, which a Portuguese keyboard
    // has) to key codes that carry nothing, each key's symbols on its levels: unshifted, then
    // shifted. They last while this connection is open; a program started after this reads
    // them with the rest of the keyboard.
    void addKeys(const std::vector<std::vector<KeySymbol>> &keys);

    // Presses and releases the key that carries `keysym`, holding `modifiers` (keysyms
    // such as XK_Control_L) around it, and Shift as well where the symbol is on the
    // key's shifted level, as a person typing it would.
    void typeKey(KeySymbol keysym, const std::vector<KeySymbol> &modifiers = {});

    // Moves the pointer to window coordinates (x, y), then presses and releases X button
    // `button` (1..5; 4 and 5 are the wheel).
    void click(WindowId window, unsigned int button, int x, int y);

    void resize(WindowId window, int width, int height);

    // What a window manager sends when the user closes the window.
    void requestClose(WindowId window);

    // The window's pixels now; an empty capture if the window is gone.
    Capture capture(WindowId window);

private:
    unsigned char keycodeFor(KeySymbol keysym);
    bool needsShift(unsigned char keycode, KeySymbol keysym);
    void movePointer(WindowId window, int x, int y);

    _XDisplay *display_ = nullptr;
    // The keys addKeys gave out, by symbol: Xlib's own table of the keyboard would learn of
    // them only by reading events, which this connection never does.
    struct AddedKey {
        unsigned char keycode;
        bool shifted;
    };
    std::map<KeySymbol, AddedKey> addedKeys_;
};
