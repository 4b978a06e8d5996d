// Pixel probes on a captured frame, and the frame written out as a picture.
#include "frame_probes.h"

#include <cmath>
#include <cstdio>
#include <utility>

// Exact comparison; probes use isNear with a tolerance instead.
bool operator==(const Rgb &a, const Rgb &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

std::string describe(const Rgb &colour)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", colour.r, colour.g, colour.b);
    return text;
}

bool isNear(const Rgb &actual, const Rgb &expected, double tolerance)
{
    return std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
           std::fabs(actual.b - expected.b) <= tolerance;
}

Capture::Capture(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels))
{
}

Rgb Capture::at(int x, int y) const
{
    // Off the frame the colour is -1 in each channel, which no colour from 0 to 1 is near for a
    // tolerance below 1, so a probe off the frame fails.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Rgb{-1, -1, -1};
    // Pixels are stored row by row, y times width plus x. Red sits in bits 16 to 23, green in 8 to
    // 15 and blue in 0 to 7, so 0x00ff0000 reads as (1, 0, 0).
    const std::uint32_t pixel =
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
    return Rgb{((pixel >> 16) & 0xffU) / 255.0, ((pixel >> 8) & 0xffU) / 255.0, (pixel & 0xffU) / 255.0};
}

double ViewMap::cornerX(double x) const
{
    // The scene origin sits at the window centre: at 800 wide and 40 pixels a unit, x = 2.5 maps
    // to 400 + 100 = 500.
    return width_ / 2.0 + x * pixelsPerUnit;
}

double ViewMap::cornerY(double y) const
{
    // Scene y grows upward but rows grow downward: at 400 high, y = 1 maps to 200 - 40 = 160.
    return height_ / 2.0 - y * pixelsPerUnit;
}

int ViewMap::column(double x) const
{
    // floor picks the pixel that holds the position, and rounds negative values down rather than
    // toward zero; a position exactly on a pixel edge gets the pixel on its right.
    return static_cast<int>(std::floor(cornerX(x)));
}

int ViewMap::row(double y) const
{
    return static_cast<int>(std::floor(cornerY(y)));
}

// A pair adds the pixel just before in the row, the column or both; a corner takes all four pixels
// around the point.
static std::vector<std::pair<int, int>> pixelsOf(const Probe &probe)
{
    const int x = probe.x;
    const int y = probe.y;
    switch (probe.spot) {
    case rowPair:
        return {{x, y}, {x, y - 1}};
    case columnPair:
        return {{x, y}, {x - 1, y}};
    case diagonalPair:
        return {{x, y}, {x - 1, y - 1}};
    case corner:
        return {{x, y}, {x - 1, y - 1}, {x, y - 1}, {x - 1, y}};
    case pixel:
        break;
    }
    return {{x, y}};
}

// A probe holds when any of its pixels is near any of its colours.
static bool probeHolds(const Capture &capture, const Probe &probe, double tolerance)
{
    for (const auto &[x, y] : pixelsOf(probe)) {
        for (const Rgb &colour : probe.colours) {
            if (isNear(capture.at(x, y), colour, tolerance))
                return true;
        }
    }
    return false;
}

std::vector<std::string> failedProbes(const Capture &capture, const std::vector<Probe> &probes, double tolerance)
{
    std::vector<std::string> failures;
    for (const Probe &probe : probes) {
        if (probeHolds(capture, probe, tolerance))
            continue;
        std::string expected;
        for (const Rgb &colour : probe.colours)
            expected += (expected.empty() ? "" : " or ") + describe(colour);
        std::string found;
        for (const auto &[x, y] : pixelsOf(probe))
            found += (found.empty() ? "" : ", ") + describe(capture.at(x, y));
        failures.push_back(probe.what + " at (" + std::to_string(probe.x) + ", " + std::to_string(probe.y) +
                           "): expected " + expected + ", found " + found);
    }
    return failures;
}

void saveAsPpm(const Capture &capture, const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    // A file that cannot be opened leaves no picture and no error.
    if (file == nullptr)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", capture.width(), capture.height());
    for (int y = 0; y < capture.height(); ++y) {
        for (int x = 0; x < capture.width(); ++x) {
            const Rgb colour = capture.at(x, y);
            // Adding 0.5 rounds each channel back to the byte it came from.
            const unsigned char bytes[3] = {static_cast<unsigned char>(colour.r * 255 + 0.5),
                                            static_cast<unsigned char>(colour.g * 255 + 0.5),
                                            static_cast<unsigned char>(colour.b * 255 + 0.5)};
            std::fwrite(bytes, 1, 3, file);
        }
    }
    std::fclose(file);
}
