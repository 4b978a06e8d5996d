// Watches one pixel of an X screen until it shows a given colour, to time a program's
// start-up from outside: from its exec to its first frame on screen.
// Usage: exemplo_wait_for_colour X Y RRGGBB [TIMEOUT_SECONDS]
// Prints "ready" once watching (the colour not yet there), then the wall-clock time at
// which the colour appeared, as seconds.microseconds since the epoch, comparable with
// bash's EPOCHREALTIME. Exit status 1 on a timeout, 2 on bad arguments or no X server.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

struct Colour {
    int red;
    int green;
    int blue;
};

// Room for the rounding of colours to the screen's bits and for smoothed edges.
const int tolerance = 8;
const long pollNanoseconds = 1000000;

bool parseColour(const char *text, Colour &colour)
{
    const std::string hex(text);
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    const unsigned long value = std::strtoul(text, nullptr, 16);
    colour = Colour{static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                    static_cast<int>(value & 0xFF)};
    return true;
}

bool parseCoordinate(const char *text, int &value)
{
    char *end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 65535)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// The mask's lowest set bit says where a channel lies in a TrueColor pixel, its width how
// many bits it has; the value is scaled to 0..255.
int channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long bits = mask >> shift;
    return static_cast<int>(((pixel & mask) >> shift) * 255 / bits);
}

bool showsColour(Display *display, Window root, int x, int y, const Colour &wanted)
{
    XImage *image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    const Colour seen{channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                      channel(pixel, image->blue_mask)};
    XDestroyImage(image);
    return std::abs(seen.red - wanted.red) <= tolerance && std::abs(seen.green - wanted.green) <= tolerance &&
           std::abs(seen.blue - wanted.blue) <= tolerance;
}

double secondsSince(const timespec &start)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - start.tv_sec) + static_cast<double>(now.tv_nsec - start.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char **argv)
{
    int x = 0;
    int y = 0;
    Colour wanted{};
    double timeout = 30.0;
    if ((argc != 4 && argc != 5) || !parseCoordinate(argv[1], x) || !parseCoordinate(argv[2], y) ||
        !parseColour(argv[3], wanted) || (argc == 5 && (timeout = std::atof(argv[4])) <= 0.0)) {
        std::fprintf(stderr, "usage: %s X Y RRGGBB [TIMEOUT_SECONDS]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the X display\n", argv[0]);
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    if (showsColour(display, root, x, y, wanted)) {
        std::fprintf(stderr, "%s: (%d, %d) already shows the colour\n", argv[0], x, y);
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const timespec pause{0, pollNanoseconds};
    while (!showsColour(display, root, x, y, wanted)) {
        if (secondsSince(start) > timeout) {
            std::fprintf(stderr, "%s: (%d, %d) did not show the colour within %.0f s\n", argv[0], x, y, timeout);
            return 1;
        }
        nanosleep(&pause, nullptr);
    }
    timespec seen{};
    clock_gettime(CLOCK_REALTIME, &seen);
    std::printf("%ld.%06ld\n", static_cast<long>(seen.tv_sec), seen.tv_nsec / 1000);
    XCloseDisplay(display);
    return 0;
}
