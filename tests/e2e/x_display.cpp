// Xlib and XTest behind the few actions the end-to-end tests need.
#include "x_display.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <stdexcept>

// A window that has just gone (the program ending under a test) must not end the test
// process through Xlib's default handler; the calls that meet it report failure instead.
static int ignoreXError(::Display *, XErrorEvent *)
{
    return 0;
}

XDisplay::XDisplay(const std::string &name)
{
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(name.c_str());
    if (display_ == nullptr)
        throw std::runtime_error("cannot open X display " + name);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTest extension");
}

XDisplay::~XDisplay()
{
    XCloseDisplay(display_);
}

static bool hasTitle(::Display *display, Window window, const std::string &title)
{
    char *name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr)
        return false;
    const bool same = title == name;
    XFree(name);
    return same;
}

static bool isViewable(::Display *display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

std::optional<WindowId> XDisplay::findTopLevelWindow(const std::string &title)
{
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0)
        return std::nullopt;
    std::optional<WindowId> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (hasTitle(display_, children[i], title) && isViewable(display_, children[i]))
            found = children[i];
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

std::optional<WindowGeometry> XDisplay::geometry(WindowId window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0)
        return std::nullopt;
    WindowGeometry geometry;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &geometry.x, &geometry.y, &child);
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return geometry;
}

void XDisplay::movePointer(WindowId window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
}

void XDisplay::focus(WindowId window)
{
    movePointer(window, 5, 5);
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

void XDisplay::addKeys(const std::vector<std::vector<KeySymbol>> &keys)
{
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display_, &first, &last);
    int perKeycode = 0;
    KeySym *mapping = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perKeycode);
    auto isFree = [&](int keycode) {
        for (int level = 0; level < perKeycode; ++level) {
            if (mapping[(keycode - first) * perKeycode + level] != NoSymbol)
                return false;
        }
        return true;
    };
    // From the lowest up, past the first, which some clients never read: Wine gives keys
    // far up the range no scan code, and so no character.
    int keycode = first + 1;
    for (const std::vector<KeySymbol> &symbols : keys) {
        while (keycode <= last && !isFree(keycode))
            ++keycode;
        if (keycode > last)
            throw std::runtime_error("the keyboard has no free key code left");
        std::vector<KeySym> levels(symbols.begin(), symbols.end());
        XChangeKeyboardMapping(display_, keycode, static_cast<int>(levels.size()), levels.data(), 1);
        for (std::size_t level = 0; level < symbols.size(); ++level)
            addedKeys_[symbols[level]] = AddedKey{static_cast<unsigned char>(keycode), level == 1};
        ++keycode;
    }
    XFree(mapping);
    XSync(display_, False);
}

unsigned char XDisplay::keycodeFor(KeySymbol keysym)
{
    const auto added = addedKeys_.find(keysym);
    if (added != addedKeys_.end())
        return added->second.keycode;
    const KeyCode keycode = XKeysymToKeycode(display_, keysym);
    if (keycode == 0)
        throw std::runtime_error(std::string("no key carries ") + XKeysymToString(keysym));
    return keycode;
}

bool XDisplay::needsShift(unsigned char keycode, KeySymbol keysym)
{
    const auto added = addedKeys_.find(keysym);
    if (added != addedKeys_.end())
        return added->second.shifted;
    return XkbKeycodeToKeysym(display_, keycode, 0, 0) != keysym && XkbKeycodeToKeysym(display_, keycode, 0, 1) == keysym;
}

void XDisplay::typeKey(KeySymbol keysym, const std::vector<KeySymbol> &modifiers)
{
    const KeyCode keycode = keycodeFor(keysym);
    std::vector<KeyCode> held;
    for (KeySymbol modifier : modifiers)
        held.push_back(keycodeFor(modifier));
    if (needsShift(keycode, keysym))
        held.push_back(keycodeFor(XK_Shift_L));

    for (KeyCode modifier : held)
        XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        XTestFakeKeyEvent(display_, *modifier, False, CurrentTime);
    XSync(display_, False);
}

void XDisplay::click(WindowId window, unsigned int button, int x, int y)
{
    movePointer(window, x, y);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
}

void XDisplay::resize(WindowId window, int width, int height)
{
    XResizeWindow(display_, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    XSync(display_, False);
}

void XDisplay::requestClose(WindowId window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

static double channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<double>((pixel & mask) >> shift) / static_cast<double>(maximum);
}

Capture XDisplay::capture(WindowId window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, window, &attributes) == 0)
        return {};
    XImage *image = XGetImage(display_, window, 0, 0, static_cast<unsigned int>(attributes.width),
                              static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    const Visual *visual = attributes.visual;
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height));
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels.push_back(Rgb{channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                                 channel(pixel, visual->blue_mask)});
        }
    }
    Capture result(image->width, image->height, std::move(pixels));
    XDestroyImage(image);
    return result;
}
