// Reading a frame, whoever drew it (Mesa off-screen, the X server, a browser's canvas): its
// pixels, where a scene position lands in the window, and probes that expect a colour at a
// pixel with a small tolerance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each channel from 0 to 1.
struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

bool operator==(const Rgb &a, const Rgb &b);
std::string describe(const Rgb &colour);

namespace colour {
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb red{1, 0, 0};
inline constexpr Rgb green{0, 1, 0};
inline constexpr Rgb blue{0, 0, 1};
inline constexpr Rgb cyan{0, 1, 1};
inline constexpr Rgb magenta{1, 0, 1};
inline constexpr Rgb yellow{1, 1, 0};
}  // namespace colour

// Per channel, in the way of GL conformance probes: a colour is "there" when every
// channel is within this of the expected one.
inline constexpr double colourTolerance = 0.1;

bool isNear(const Rgb &actual, const Rgb &expected, double tolerance = colourTolerance);

// A frame's pixels, top row first, eight bits a channel as every frame here is drawn: each
// pixel 0xRRGGBB in its low 24 bits. Kept so rather than as colours, a capture is a sixth of
// the memory to fill, which was most of its cost where a test captures again and again as it
// waits.
class Capture {
public:
    Capture() = default;
    Capture(int width, int height, std::vector<std::uint32_t> pixels);

    bool empty() const { return pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // Outside the capture there is nothing: a colour no probe expects.
    Rgb at(int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Where the scene lands in a window: the view keeps 40 pixels a unit along both axes,
// with the scene's origin on the pixel corner at the window's centre.
class ViewMap {
public:
    ViewMap(int width, int height) : width_(width), height_(height) {}

    static constexpr double pixelsPerUnit = 40.0;

    // The pixel column or row that contains the scene position.
    int column(double x) const;
    int row(double y) const;
    // The same positions as pixel-corner coordinates, for lines that start there.
    double cornerX(double x) const;
    double cornerY(double y) const;

private:
    int width_;
    int height_;
};

// Which pixels a probe reads. Lines and points of the scene fall exactly on pixel
// boundaries, where the rasteriser may light the pixel on either side, so those probes
// accept the colour on a neighbour too.
enum Spot {
    pixel,         // the pixel (x, y)
    rowPair,       // rows y-1 and y at column x: a horizontal line along the boundary y
    columnPair,    // columns x-1 and x at row y: a vertical line along the boundary x
    diagonalPair,  // (x, y) and (x-1, y-1): a point on the grid point (x, y), lit below or above it
    corner,        // the 2x2 pixels around the grid point (x, y): a point drawn there, any of them
};

// A pixel expected in one of a few colours (any one will do), in window coordinates: x to
// the right and y down from the top edge, as the window is seen.
struct Probe {
    std::string what;
    int x;
    int y;
    Spot spot;
    std::vector<Rgb> colours;
};

// Empty when every probe holds; otherwise one readable line per failing probe.
std::vector<std::string> failedProbes(const Capture &capture, const std::vector<Probe> &probes,
                                      double tolerance = colourTolerance);

// For looking at a frame a test did not expect: a binary PPM.
void saveAsPpm(const Capture &capture, const std::string &path);
