// A frame of the scene drawn by Mesa into memory, read back with probes in window
// coordinates: x to the right and y down from the top edge, as the window is seen.
#pragma once

#include <GL/osmesa.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    int r;
    int g;
    int b;
};

inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb green{0, 255, 0};
inline constexpr Rgb blue{0, 0, 255};
inline constexpr Rgb cyan{0, 255, 255};
inline constexpr Rgb yellow{255, 255, 0};
inline constexpr Rgb magenta{255, 0, 255};

// Which pixels a probe reads. Lines and points of the scene fall exactly on pixel
// boundaries, where the rasteriser may light the pixel on either side (llvmpipe's smooth
// lines and points light both), so those probes accept the colour on any neighbour.
enum Spot {
    pixel,       // the pixel (x, y)
    rowPair,     // rows y-1 and y at column x: a horizontal line along the boundary y
    columnPair,  // columns x-1 and x at row y: a vertical line along the boundary x
    corner,      // the 2x2 pixels around the grid point (x, y): a point drawn there
};

// One probe: what is looked at, where, and the colours that may be seen there (any one).
struct Probe {
    const char *what;
    int x;
    int y;
    Spot spot;
    std::vector<Rgb> accepted;
};

class OffscreenFrame : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the context current on a fresh w x h buffer and tells the program the size,
    // as GLUT does when a window appears or is resized.
    void openWindow(int w, int h);
    void drawFrame();

    Rgb colourAt(int x, int y) const;
    // Every probe moved by (shiftX, shiftY): a table written for the 400 x 400 window
    // serves for a larger one whose centre lies elsewhere.
    void expectProbes(const std::vector<Probe> &probes, int shiftX = 0, int shiftY = 0) const;

    int width = 0;
    int height = 0;

private:
    // A binary PPM, top row first, for looking at a frame that failed its probes.
    void savePpm(const std::string &path) const;
    ::testing::AssertionResult check(const Probe &probe, int shiftX, int shiftY) const;

    OSMesaContext context = nullptr;
    std::vector<std::uint8_t> buffer;
};
