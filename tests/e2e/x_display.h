// A test's own connection to the private X server: finding the program's window, acting
// on it as a person would (keys and buttons through XTest, resizing, closing) and reading
// its pixels back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frame_probes.h"

// Xlib's own headers define macros (None, Bool, Status) that clash with GoogleTest, so
// they stay inside x_display.cpp; these are the same types under names of our own.
struct _XDisplay;
using WindowId = unsigned long;   // Window
using KeySymbol = unsigned long;  // KeySym; the XK_ constants of <X11/keysym.h> fit

// The X keysym of that name ("a", "Shift_L", "F1"...), as <X11/keysym.h> names them without
// their XK_; an unknown name throws.
KeySymbol keysymNamed(const std::string &name);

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

    // Loads a keyboard layout as setxkbmap names it ("pt", "us" with variant "intl"), as a
    // person's desktop does; a program started after this has that keyboard. The server
    // starts with the US layout.
    void loadLayout(const std::string &layout, const std::string &variant = "");

    // Presses and releases the key of the loaded layout that carries `keysym`, holding
    // `modifiers` (keysyms such as XK_Control_L) around it, and Shift, AltGr or both where
    // the symbol is on the key's second, third or fourth level, as a person typing it would.
    // A symbol the layout lacks throws. With `sync` false the events are only queued, so that
    // several go together with no pause between them (see sync()).
    void typeKey(KeySymbol keysym, const std::vector<KeySymbol> &modifiers = {}, bool sync = true);

    // Whether the loaded layout gives `keysym` with Shift held (its second or fourth level).
    bool needsShift(KeySymbol keysym) const;

    // Moves the pointer to window coordinates (x, y), then presses and releases X button
    // `button` (1..5; 4 and 5 are the wheel).
    void click(WindowId window, unsigned int button, int x, int y, bool sync = true);

    // Sends whatever typeKey and click have queued and waits until the server has it.
    void sync();

    void resize(WindowId window, int width, int height);

    // What a window manager sends when the user closes the window.
    void requestClose(WindowId window);

    // The window's pixels now; an empty capture if the window is gone.
    Capture capture(WindowId window);

private:
    // Where a symbol is on the loaded layout: its key, and the level (0 plain, 1 Shift,
    // 2 AltGr, 3 Shift and AltGr) that gives it.
    struct KeyPlace {
        unsigned char keycode;
        int level;
    };

    // Reads the server's keyboard afresh: the places of its symbols and its AltGr key.
    void readKeyboard();
    KeyPlace placeOf(KeySymbol keysym) const;
    void movePointer(WindowId window, int x, int y);

    std::string name_;
    _XDisplay *display_ = nullptr;
    // Read from the server rather than from Xlib's own table of the keyboard, which would
    // learn of a new layout only by reading events, which this connection never does.
    std::map<KeySymbol, KeyPlace> places_;
    unsigned char altGrKeycode_ = 0;
};
