// Pixel probes and line directions on a captured frame.
#include "capture.h"

#include <cmath>
#include <cstdio>

static const double degreesPerRadian = 180.0 / M_PI;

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

Capture::Capture(int width, int height, std::vector<Rgb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels))
{
}

Rgb Capture::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Rgb{-1, -1, -1};
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

double ViewMap::cornerX(double x) const
{
    return width_ / 2.0 + x * pixelsPerUnit;
}

double ViewMap::cornerY(double y) const
{
    return height_ / 2.0 - y * pixelsPerUnit;
}

int ViewMap::column(double x) const
{
    return static_cast<int>(std::floor(cornerX(x)));
}

int ViewMap::row(double y) const
{
    return static_cast<int>(std::floor(cornerY(y)));
}

static bool probeHolds(const Capture &capture, const Probe &probe)
{
    if (isNear(capture.at(probe.x, probe.y), probe.colour))
        return true;
    const int otherX = probe.otherX.value_or(probe.x);
    const int otherY = probe.otherY.value_or(probe.y);
    return (otherX != probe.x || otherY != probe.y) && isNear(capture.at(otherX, otherY), probe.colour);
}

std::vector<std::string> failedProbes(const Capture &capture, const std::vector<Probe> &probes)
{
    std::vector<std::string> failures;
    for (const Probe &probe : probes) {
        if (probeHolds(capture, probe))
            continue;
        failures.push_back(probe.what + " at (" + std::to_string(probe.x) + ", " + std::to_string(probe.y) +
                           "): expected " + describe(probe.colour) + ", found " +
                           describe(capture.at(probe.x, probe.y)));
    }
    return failures;
}

// Fine enough that a two-pixel line crosses several samples even at a small radius.
static const int samplesPerCircle = 720;

static Rgb sampleOnCircle(const Capture &capture, double x, double y, double radius, int sample)
{
    const double angle = 2.0 * M_PI * sample / samplesPerCircle;
    const double px = x + radius * std::cos(angle);
    const double py = y - radius * std::sin(angle);
    return capture.at(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
}

std::optional<double> directionOf(const Capture &capture, double x, double y, double radius, const Rgb &colour)
{
    double sumX = 0;
    double sumY = 0;
    int hits = 0;
    for (int sample = 0; sample < samplesPerCircle; ++sample) {
        if (!isNear(sampleOnCircle(capture, x, y, radius, sample), colour))
            continue;
        const double angle = 2.0 * M_PI * sample / samplesPerCircle;
        sumX += std::cos(angle);
        sumY += std::sin(angle);
        ++hits;
    }
    if (hits == 0)
        return std::nullopt;
    // Hits spread round the circle average out to a short resultant: that is not one line.
    if (std::hypot(sumX, sumY) / hits < 0.95)
        return std::nullopt;
    double degrees = std::atan2(sumY, sumX) * degreesPerRadian;
    if (degrees < 0)
        degrees += 360.0;
    return degrees;
}

double angleDifference(double a, double b)
{
    double difference = std::fmod(a - b, 360.0);
    if (difference <= -180.0)
        difference += 360.0;
    if (difference > 180.0)
        difference -= 360.0;
    return difference;
}

std::vector<Rgb> figureSignature(const Capture &capture, const ViewMap &view)
{
    std::vector<Rgb> signature;
    const double originX = view.cornerX(0);
    const double originY = view.cornerY(0);
    for (double radius : {30.0, 60.0, 100.0, 140.0, 160.0}) {
        for (int sample = 0; sample < samplesPerCircle; ++sample)
            signature.push_back(sampleOnCircle(capture, originX, originY, radius, sample));
    }
    for (double radius : {6.0, 12.0, 18.0}) {
        for (int sample = 0; sample < samplesPerCircle; ++sample)
            signature.push_back(sampleOnCircle(capture, view.cornerX(-3), view.cornerY(-3), radius, sample));
    }
    return signature;
}
