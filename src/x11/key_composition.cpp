// Dead keys and the Compose key on X11, composed as in the desktop's other programs: ´ then e
// reaches the keyboard handler as é. freeglut reads every key with XLookupString, which
// composes nothing; its call reaches this program's own XLookupString, which first passes the
// key press through X's built-in input method, then looks the key up with Xlib's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>

namespace {

using LookupFunction = int (*)(XKeyEvent *, char *, int, KeySym *, XComposeStatus *);

// Opened at the first key press, from its display and window; null if X could not open one,
// and then keys go through uncomposed, as before.
XIC inputContext = nullptr;
bool inputContextTried = false;

// The input method looks keys up itself, through the same XLookupString: those calls, and
// any made while this one runs, go straight to Xlib's.
bool lookingUp = false;

LookupFunction xlibLookup()
{
    static const auto lookup = reinterpret_cast<LookupFunction>(dlsym(RTLD_NEXT, "XLookupString"));
    return lookup;
}

// X's built-in input method, whatever XMODIFIERS names (ibus, fcitx): it composes in this
// process, from the same Compose tables and the user's ~/.XCompose, so a composed key keeps its
// place among the clicks around it. A server would hand keys back later, through another
// process, and has nothing more to give a program that takes one byte a key in the "C" locale.
XIC openInputContext(Display *display, Window window)
{
    if (inputContextTried)
        return inputContext;
    inputContextTried = true;
    if (XSetLocaleModifiers("@im=none") == nullptr)
        return nullptr;
    XIM inputMethod = XOpenIM(display, nullptr, nullptr, nullptr);
    if (inputMethod == nullptr)
        return nullptr;
    inputContext = XCreateIC(inputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                             XNFocusWindow, window, nullptr);
    if (inputContext == nullptr) {
        XCloseIM(inputMethod);
        return nullptr;
    }
    XSetICFocus(inputContext);
    return inputContext;
}

bool isDeadKey(KeySym keysym)
{
    return keysym >= XK_dead_grave && keysym <= XK_dead_longsolidusoverlay;
}

// X's function keysyms (0xFE00 to 0xFFFF) that are neither a modifier, nor a dead key, nor the
// Compose key: F1-F12, the arrows and the other keys of the navigation block, the keypad, Tab,
// Return, BackSpace, Delete and ESC. X's input method swallows such a key when it comes after a
// dead key; here it cancels the dead key instead, and is looked up as always.
bool isFunctionKey(KeySym keysym)
{
    const bool functionRange = keysym >= 0xFE00 && keysym <= 0xFFFF;
    const bool composes = IsModifierKey(keysym) || isDeadKey(keysym) || keysym == XK_Multi_key;
    return functionRange && !composes;
}

void cancelComposition(XIC context)
{
    char *pending = XmbResetIC(context);
    if (pending != nullptr)
        XFree(pending);
}

int composedLookup(XKeyEvent *event, char *buffer, int size, KeySym *keysym, XComposeStatus *status,
                   LookupFunction lookup)
{
    XIC context = openInputContext(event->display, event->window);
    if (context == nullptr)
        return lookup(event, buffer, size, keysym, status);

    // What a finished sequence gives: the input method puts a key press with no key code back
    // into the queue, in the place of the sequence's last key, and holds its text for it.
    if (event->keycode == 0) {
        KeySym composed = NoSymbol;
        Status result = 0;
        const int length = XmbLookupString(context, event, buffer, size, &composed, &result);
        if (keysym != nullptr)
            *keysym = result == XLookupKeySym || result == XLookupBoth ? composed : NoSymbol;
        return result == XLookupChars || result == XLookupBoth ? length : 0;
    }

    KeySym pressed = NoSymbol;
    char text[8];
    lookup(event, text, sizeof text, &pressed, nullptr);
    if (isFunctionKey(pressed)) {
        cancelComposition(context);
        return lookup(event, buffer, size, keysym, status);
    }
    // The input method may keep the press (a dead key, or a key that ends or breaks a sequence)
    // or put a composed one back: it is given a whole event of its own, since it copies one.
    XEvent copy{};
    copy.xkey = *event;
    if (XFilterEvent(&copy, None)) {
        if (keysym != nullptr)
            *keysym = NoSymbol;
        return 0;
    }
    return lookup(event, buffer, size, keysym, status);
}

}  // namespace

// A key press goes through the input method once, when freeglut asks for its text; a release,
// and every call from within Xlib, is Xlib's lookup unchanged.
extern "C" int XLookupString(XKeyEvent *event, char *buffer, int size, KeySym *keysym, XComposeStatus *status)
{
    const LookupFunction lookup = xlibLookup();
    if (lookup == nullptr) {
        if (keysym != nullptr)
            *keysym = NoSymbol;
        return 0;
    }
    if (lookingUp || event->type != KeyPress)
        return lookup(event, buffer, size, keysym, status);
    lookingUp = true;
    const int length = composedLookup(event, buffer, size, keysym, status, lookup);
    lookingUp = false;
    return length;
}
