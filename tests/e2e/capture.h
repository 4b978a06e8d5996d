// Reading a captured frame: colours with a tolerance at chosen pixels, the direction in
// which a coloured line leaves a point, and where a scene position lands in the window.
#pragma once

#include <optional>
#include <string>
#include <vector>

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
inline constexpr Rgb magenta{1, 0, 1};
inline constexpr Rgb yellow{1, 1, 0};
}  // namespace colour

// Per channel, in the way of GL conformance probes: a colour is "there" when every
// channel is within this of the expected one.
inline constexpr double colourTolerance = 0.1;

bool isNear(const Rgb &actual, const Rgb &expected, double tolerance = colourTolerance);

class Capture {
public:
    Capture() = default;
    Capture(int width, int height, std::vector<Rgb> pixels);

    bool empty() const { return pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // Outside the capture there is nothing: a colour no probe expects.
    Rgb at(int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;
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

// A pixel expected in a given colour. Lines from the origin lie on a pixel boundary and
// may light either neighbour, so a probe can name a second pixel that also satisfies it.
struct Probe {
    std::string what;
    int x;
    int y;
    Rgb colour;
    std::optional<int> otherX = std::nullopt;
    std::optional<int> otherY = std::nullopt;
};

// Empty when every probe holds; otherwise one readable line per failing probe.
std::vector<std::string> failedProbes(const Capture &capture, const std::vector<Probe> &probes);

// The angles in degrees, counter-clockwise from the window's +x as seen, at which runs of
// `colour` cross a circle of `radius` pixels around the pixel corner (x, y): one angle per
// line (or face) of that colour crossing the circle.
std::vector<double> directionsOf(const Capture &capture, double x, double y, double radius, const Rgb &colour);

// Signed difference a - b folded into (-180, 180].
double angleDifference(double a, double b);

// The colours along circles around the origin and the corner triad: equal readings in
// two captures mean the figure has not moved between them.
std::vector<Rgb> figureSignature(const Capture &capture, const ViewMap &view);

// For looking at a frame a test did not expect.
void saveAsPpm(const Capture &capture, const std::string &path);
