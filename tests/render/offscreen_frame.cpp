// The off-screen window: an OSMesa RGBA context with a depth buffer, as the program's
// window has, and the probes that read the finished frame.
#include "offscreen_frame.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/startup.h"
#include "render/frame.h"
#include "render/projection.h"

namespace {

// Room for the rounding of colours to bytes and for any partial coverage at an edge.
const int tolerance = 8;

bool near(Rgb actual, Rgb expected)
{
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

std::string describe(Rgb c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

std::vector<std::pair<int, int>> pixelsOf(Spot spot, int x, int y)
{
    switch (spot) {
    case rowPair:
        return {{x, y - 1}, {x, y}};
    case columnPair:
        return {{x - 1, y}, {x, y}};
    case corner:
        return {{x - 1, y - 1}, {x, y - 1}, {x - 1, y}, {x, y}};
    case pixel:
        break;
    }
    return {{x, y}};
}

}  // namespace

void OffscreenFrame::SetUp()
{
    context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    ASSERT_NE(context, nullptr) << "OSMesa gave no context";
    openWindow(400, 400);
    initRendering();
}

void OffscreenFrame::TearDown()
{
    // A failed probe is easier to understand with the frame in front of one's eyes.
    if (HasFailure() && !buffer.empty()) {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char &c : name) {
            if (c == '/')
                c = '_';
        }
        const std::string path = ::testing::TempDir() + name + ".ppm";
        savePpm(path);
        std::printf("Frame written to %s\n", path.c_str());
    }
    if (context != nullptr)
        OSMesaDestroyContext(context);
    context = nullptr;
}

void OffscreenFrame::openWindow(int w, int h)
{
    width = w;
    height = h;
    buffer.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    ASSERT_TRUE(OSMesaMakeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, w, h));
    reshape(w, h);
}

void OffscreenFrame::drawFrame()
{
    display();
}

Rgb OffscreenFrame::colourAt(int x, int y) const
{
    // OSMesa keeps the bottom row of the image first.
    const std::size_t row = static_cast<std::size_t>(height - 1 - y);
    const std::size_t at = (row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return Rgb{buffer[at], buffer[at + 1], buffer[at + 2]};
}

::testing::AssertionResult OffscreenFrame::check(const Probe &probe, int shiftX, int shiftY) const
{
    const int x = probe.x + shiftX;
    const int y = probe.y + shiftY;
    std::string found;
    for (const auto &[px, py] : pixelsOf(probe.spot, x, y)) {
        if (px < 0 || py < 0 || px >= width || py >= height)
            return ::testing::AssertionFailure()
                   << probe.what << ": (" << px << "," << py << ") lies outside the window";
        const Rgb actual = colourAt(px, py);
        for (const Rgb &colour : probe.accepted) {
            if (near(actual, colour))
                return ::testing::AssertionSuccess();
        }
        found += " (" + std::to_string(px) + "," + std::to_string(py) + ")=" + describe(actual);
    }
    std::string wanted;
    for (const Rgb &colour : probe.accepted)
        wanted += " " + describe(colour);
    return ::testing::AssertionFailure() << probe.what << ": wanted" << wanted << ", found" << found;
}

void OffscreenFrame::expectProbes(const std::vector<Probe> &probes, int shiftX, int shiftY) const
{
    for (const Probe &probe : probes)
        EXPECT_TRUE(check(probe, shiftX, shiftY));
}

void OffscreenFrame::savePpm(const std::string &path) const
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = colourAt(x, y);
            const unsigned char rgb[3] = {static_cast<unsigned char>(c.r), static_cast<unsigned char>(c.g),
                                          static_cast<unsigned char>(c.b)};
            std::fwrite(rgb, 1, 3, file);
        }
    }
    std::fclose(file);
}
