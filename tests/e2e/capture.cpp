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

static double sampleAngle(int sample)
{
    return 2.0 * M_PI * sample / samplesPerCircle;
}

static Rgb sampleOnCircle(const Capture &capture, double x, double y, double radius, int sample)
{
    const double angle = sampleAngle(sample);
    const double px = x + radius * std::cos(angle);
    const double py = y - radius * std::sin(angle);
    return capture.at(static_cast<int>(std::floor(px)), static_cast<int>(std::floor(py)));
}

// The circular mean of the samples first..last (which may wrap past the end), in degrees.
static double meanAngle(int first, int last)
{
    double sumX = 0;
    double sumY = 0;
    for (int sample = first; sample <= last; ++sample) {
        sumX += std::cos(sampleAngle(sample % samplesPerCircle));
        sumY += std::sin(sampleAngle(sample % samplesPerCircle));
    }
    double degrees = std::atan2(sumY, sumX) * degreesPerRadian;
    return degrees < 0 ? degrees + 360.0 : degrees;
}

std::vector<double> directionsOf(const Capture &capture, double x, double y, double radius, const Rgb &colour)
{
    std::vector<bool> hit(samplesPerCircle);
    for (int sample = 0; sample < samplesPerCircle; ++sample)
        hit[sample] = isNear(sampleOnCircle(capture, x, y, radius, sample), colour);

    // Start the walk just after a miss, so that no run is cut in two where the circle closes.
    int start = 0;
    while (start < samplesPerCircle && hit[start])
        ++start;
    if (start == samplesPerCircle)
        return {};

    std::vector<double> directions;
    for (int offset = 1; offset <= samplesPerCircle; ++offset) {
        const int sample = start + offset;
        if (!hit[sample % samplesPerCircle])
            continue;
        int last = sample;
        while (hit[(last + 1) % samplesPerCircle])
            ++last;
        directions.push_back(meanAngle(sample, last));
        offset += last - sample;
    }
    return directions;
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
    // Closer together than a small cube travels in the eight ticks of a stillness check.
    for (double radius : {30.0, 45.0, 60.0, 80.0, 100.0, 120.0, 140.0, 160.0}) {
        for (int sample = 0; sample < samplesPerCircle; ++sample)
            signature.push_back(sampleOnCircle(capture, originX, originY, radius, sample));
    }
    for (double radius : {6.0, 12.0, 18.0}) {
        for (int sample = 0; sample < samplesPerCircle; ++sample)
            signature.push_back(sampleOnCircle(capture, view.cornerX(-3), view.cornerY(-3), radius, sample));
    }
    return signature;
}

void saveAsPpm(const Capture &capture, const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", capture.width(), capture.height());
    for (int y = 0; y < capture.height(); ++y) {
        for (int x = 0; x < capture.width(); ++x) {
            const Rgb pixel = capture.at(x, y);
            const unsigned char bytes[3] = {static_cast<unsigned char>(pixel.r * 255 + 0.5),
                                            static_cast<unsigned char>(pixel.g * 255 + 0.5),
                                            static_cast<unsigned char>(pixel.b * 255 + 0.5)};
            std::fwrite(bytes, 1, 3, file);
        }
    }
    std::fclose(file);
}
