// Xlib and XTest behind the few actions the end-to-end tests need.
#include "x_display.h"

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/wait.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "child_process.h"

// A window that has just gone (the program ending under a test) must not end the test
// process through Xlib's default handler; the calls that meet it report failure instead.
static int ignoreXError(::Display *, XErrorEvent *)
{
    return 0;
}

KeySymbol keysymNamed(const std::string &name)
{
    const KeySym keysym = XStringToKeysym(name.c_str());
    if (keysym == NoSymbol)
        throw std::runtime_error("no X key named " + name);
    return keysym;
}

// The error handler is set before the connection opens, and for the whole process, so no X error
// here reaches Xlib's default handler. XTest is checked at once because every key, button and
// pointer move goes through it. readKeyboard then fills the symbol table that typeKey, needsShift
// and placeOf read.
XDisplay::XDisplay(const std::string &name) : name_(name)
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
    readKeyboard();
}

XDisplay::~XDisplay()
{
    XCloseDisplay(display_);
}

// XFetchName returns zero, or leaves the name null, when the window has no WM_NAME. The string it
// hands back is freed here only after the comparison.
static bool hasTitle(::Display *display, Window window, const std::string &title)
{
    char *name = nullptr;
    if (XFetchName(display, window, &name) == 0 || name == nullptr)
        return false;
    const bool same = title == name;
    XFree(name);
    return same;
}

// A window that has gone makes XGetWindowAttributes return zero, which counts as not viewable.
// IsViewable also needs every ancestor to be mapped.
static bool isViewable(::Display *display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Only the root's direct children are searched. The first one that has the title and is viewable
// is taken, so an unmapped window of the same name is passed over.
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
    // With no children, XQueryTree may leave the list null, so it is freed only when it was given.
    if (children != nullptr)
        XFree(children);
    return found;
}

// The position is the window's own origin turned into root coordinates, so it is where the drawing
// area starts on the screen, not where any frame around it starts. Width and height are the inside
// size, without the border.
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

// The point is given in the window's coordinates and turned into root ones, because XTest moves
// the pointer on the screen as a whole.
void XDisplay::movePointer(WindowId window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
}

// The pointer goes inside the window first, at (5, 5), so keys still reach it if focus reverts to
// the pointer root. XSync makes the server take both requests before the next key is faked.
void XDisplay::focus(WindowId window)
{
    movePointer(window, 5, 5);
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

// setxkbmap changes the server's keymap from outside this connection, so the table is read again
// afterwards. A time-out or a non-zero status throws with what it wrote to standard error.
void XDisplay::loadLayout(const std::string &layout, const std::string &variant)
{
    std::vector<std::string> arguments = {"-display", name_, "-layout", layout};
    if (!variant.empty())
        arguments.insert(arguments.end(), {"-variant", variant});
    RunningProgram setxkbmap(SETXKBMAP_PATH, {}, arguments);
    const std::optional<int> status = setxkbmap.waitForExit(eventTimeout);
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
        throw std::runtime_error("setxkbmap could not load the layout " + layout + " " + variant + ": " +
                                 setxkbmap.standardError());
    readKeyboard();
}

void XDisplay::readKeyboard()
{
    XkbDescPtr keyboard = XkbGetMap(display_, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (keyboard == nullptr)
        throw std::runtime_error("cannot read the X server's keyboard");
    XkbGetNames(display_, XkbKeyNamesMask, keyboard);
    // Cleared so that no symbol of a layout loaded earlier survives into the new table.
    places_.clear();
    altGrKeycode_ = 0;
    // The plainest way to a symbol: the lowest level, then the lowest key code. Only the
    // first group: the layouts loaded here have one.
    for (int level = 0; level < 4; ++level) {
        for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
            // A key with no group, or whose first group has fewer levels than this one, has
            // nothing at this level.
            if (XkbKeyNumGroups(keyboard, keycode) == 0 || level >= XkbKeyGroupWidth(keyboard, keycode, 0))
                continue;
            const KeySym keysym = XkbKeySymEntry(keyboard, keycode, level, 0);
            // emplace keeps the first place a symbol gets. So a symbol at level 0 of key code 50
            // beats the same symbol at level 1 of key code 20, because level 0 is scanned in full
            // first.
            if (keysym != NoSymbol)
                places_.emplace(keysym, KeyPlace{static_cast<unsigned char>(keycode), level});
        }
    }
    // AltGr is the right Alt key of a PC keyboard, where the layout makes it the third level's
    // shift; the server also gives that symbol to a key PC keyboards lack (LVL3).
    for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
        // Key names are four characters and need not end in a null, hence the bounded comparison.
        const bool rightAlt = keyboard->names != nullptr && keyboard->names->keys != nullptr &&
                              std::strncmp(keyboard->names->keys[keycode].name, "RALT", XkbKeyNameLength) == 0;
        if (rightAlt && XkbKeyNumGroups(keyboard, keycode) > 0 &&
            XkbKeySymEntry(keyboard, keycode, 0, 0) == XK_ISO_Level3_Shift)
            altGrKeycode_ = static_cast<unsigned char>(keycode);
    }
    // With no right Alt key carrying the third level's shift, the plainest key that carries it is
    // used, such as the LVL3 key.
    if (altGrKeycode_ == 0 && places_.count(XK_ISO_Level3_Shift) != 0)
        altGrKeycode_ = places_.at(XK_ISO_Level3_Shift).keycode;
    XkbFreeKeyboard(keyboard, 0, True);
}

XDisplay::KeyPlace XDisplay::placeOf(KeySymbol keysym) const
{
    const auto place = places_.find(keysym);
    if (place == places_.end()) {
        const char *name = XKeysymToString(keysym);
        throw std::runtime_error(std::string("no key of the loaded layout carries ") + (name ? name : "that symbol"));
    }
    return place->second;
}

void XDisplay::typeKey(KeySymbol keysym, const std::vector<KeySymbol> &modifiers, bool sync)
{
    // Every lookup happens before any key goes down, so a symbol missing from the layout throws
    // with nothing left held.
    const KeyPlace place = placeOf(keysym);
    std::vector<KeyCode> held;
    for (KeySymbol modifier : modifiers)
        held.push_back(placeOf(modifier).keycode);
    // Levels map as 0 plain, 1 Shift, 2 AltGr and 3 Shift with AltGr. For level 3 the order is
    // Shift down, AltGr down, the key, AltGr up, Shift up.
    if (place.level == 1 || place.level == 3)
        held.push_back(placeOf(XK_Shift_L).keycode);
    if (place.level >= 2) {
        if (altGrKeycode_ == 0)
            throw std::runtime_error("the loaded layout has no AltGr key");
        held.push_back(altGrKeycode_);
    }

    for (KeyCode modifier : held)
        XTestFakeKeyEvent(display_, modifier, True, CurrentTime);
    XTestFakeKeyEvent(display_, place.keycode, True, CurrentTime);
    XTestFakeKeyEvent(display_, place.keycode, False, CurrentTime);
    for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier)
        XTestFakeKeyEvent(display_, *modifier, False, CurrentTime);
    // Leaving out the sync lets a caller queue several keys and flush them together.
    if (sync)
        this->sync();
}

bool XDisplay::needsShift(KeySymbol keysym) const
{
    const int level = placeOf(keysym).level;
    return level == 1 || level == 3;
}

void XDisplay::sync()
{
    XSync(display_, False);
}

// The pointer is moved first, so the button events land at (x, y) in the window's coordinates.
void XDisplay::click(WindowId window, unsigned int button, int x, int y, bool sync)
{
    movePointer(window, x, y);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    if (sync)
        this->sync();
}

void XDisplay::resize(WindowId window, int width, int height)
{
    XResizeWindow(display_, window, static_cast<unsigned int>(width), static_cast<unsigned int>(height));
    // XSync only makes sure the server has the request. Waiting for the program to act on the new
    // size is left to the caller.
    XSync(display_, False);
}

void XDisplay::requestClose(WindowId window)
{
    // This is the WM_DELETE_WINDOW message a window manager sends for a close button. With an
    // empty event mask, XSendEvent delivers it to the client that created the window.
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

// Where one colour channel lies in a pixel, found once a capture: a window's capture is read
// again and again while a test waits, and working this out for every pixel took most of it.
struct ChannelBits {
    // The pixel bits that belong to this channel.
    unsigned long mask = 0;
    // The position of the mask's lowest set bit.
    int shift = 0;
    // The mask shifted down: the channel's largest value. A mask of 0xf800 gives shift 11 and
    // maximum 31.
    unsigned long maximum = 0;
};

static ChannelBits channelBits(unsigned long mask)
{
    ChannelBits bits;
    bits.mask = mask;
    // A zero mask would never end the loop below. Its maximum of 0 makes channel() read the
    // channel as 0.
    if (mask == 0)
        return bits;
    while (((mask >> bits.shift) & 1) == 0)
        ++bits.shift;
    bits.maximum = mask >> bits.shift;
    return bits;
}

// The channel on the capture's scale of 0 to 255, whatever the number of its bits.
static std::uint32_t channel(unsigned long pixel, const ChannelBits &bits)
{
    if (bits.maximum == 0)
        return 0;
    const unsigned long value = (pixel & bits.mask) >> bits.shift;
    // Rounds to the nearest value. A 5-bit value of 16 becomes (16*255 + 15) / 31 = 4095 / 31 =
    // 132.
    return static_cast<std::uint32_t>((value * 255 + bits.maximum / 2) / bits.maximum);
}

// A pixel of the image: read straight from its rows where they hold 32-bit pixels in this
// machine's byte order, as Xvfb's do, else through Xlib.
static unsigned long pixelAt(XImage *image, int x, int y, bool direct)
{
    if (!direct)
        return XGetPixel(image, x, y);
    std::uint32_t pixel = 0;
    // Rows may be padded, so a row's start is taken from bytes_per_line, not width*4.
    std::memcpy(&pixel, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line + x * 4, sizeof pixel);
    return pixel;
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
    const ChannelBits red = channelBits(visual->red_mask);
    const ChannelBits green = channelBits(visual->green_mask);
    const ChannelBits blue = channelBits(visual->blue_mask);
    // If the lowest byte of 1 is stored first, this machine is little-endian, and the image's byte
    // order must be LSBFirst to be read directly.
    const std::uint32_t probe = 1;
    unsigned char firstByte = 0;
    std::memcpy(&firstByte, &probe, 1);
    const bool direct = image->format == ZPixmap && image->bits_per_pixel == 32 &&
                        image->byte_order == (firstByte == 1 ? LSBFirst : MSBFirst);
    const auto width = static_cast<std::size_t>(image->width);
    // Pixels are stored row by row with no padding, each packed as 0xRRGGBB.
    std::vector<std::uint32_t> pixels(width * static_cast<std::size_t>(image->height));
    // Xvfb's pixels are already the capture's: eight bits a channel, red above green above
    // blue, whatever the byte above them holds. Row by row, they are copied as they are.
    const bool asCaptured = direct && red.mask == 0xff0000 && green.mask == 0xff00 && blue.mask == 0xff;
    for (int y = 0; y < image->height; ++y) {
        std::uint32_t *row = pixels.data() + static_cast<std::size_t>(y) * width;
        if (asCaptured) {
            // Only width pixels are copied from each row, skipping its padding. The byte above the
            // colours is kept as it is.
            std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line, width * sizeof *row);
            continue;
        }
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = pixelAt(image, x, y, direct);
            row[x] = channel(pixel, red) << 16 | channel(pixel, green) << 8 | channel(pixel, blue);
        }
    }
    // The Capture is built from the moved pixels before the image is destroyed, so it does not
    // depend on the image's data.
    Capture result(image->width, image->height, std::move(pixels));
    XDestroyImage(image);
    return result;
}
