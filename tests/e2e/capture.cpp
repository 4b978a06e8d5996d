// Line directions and the figure's signature on a captured frame.
#include "capture.h"

#include <cmath>
#include <cstddef>

static const double degreesPerRadian = 180.0 / M_PI;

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
    std::vector<bool> hit;
    for (int sample = 0; sample < samplesPerCircle; ++sample)
        hit.push_back(isNear(sampleOnCircle(capture, x, y, radius, sample), colour));
    const auto hitAt = [&hit](int sample) { return static_cast<bool>(hit[static_cast<std::size_t>(sample)]); };

    // Start the walk just after a miss, so that no run is cut in two where the circle closes.
    int start = 0;
    while (start < samplesPerCircle && hitAt(start))
        ++start;
    if (start == samplesPerCircle)
        return {};

    std::vector<double> directions;
    for (int offset = 1; offset <= samplesPerCircle; ++offset) {
        const int sample = start + offset;
        if (!hitAt(sample % samplesPerCircle))
            continue;
        int last = sample;
        while (hitAt((last + 1) % samplesPerCircle))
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
