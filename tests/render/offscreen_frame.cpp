// The off-screen window: an OSMesa RGBA context with a depth buffer, as the program's
// window has, and the probes that read the finished frame.
#include "offscreen_frame.h"

#include <cstdio>
#include <string>

#include "app/startup.h"
#include "case_tables.h"
#include "render/frame.h"
#include "render/projection.h"

// Mesa draws into memory with nothing between it and the probes, so the colours are exact
// but for their rounding to bytes and any partial coverage at an edge: far tighter than the
// tolerance for a window read back from a display server or a browser.
static const double tolerance = 8.0 / 255.0;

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
        saveAsPpm(frame(), path);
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

Capture OffscreenFrame::frame() const
{
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // OSMesa keeps the bottom row of the image first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * width + x) * 4;
            pixels.push_back(std::uint32_t{buffer[at]} << 16 | std::uint32_t{buffer[at + 1]} << 8 | buffer[at + 2]);
        }
    }
    return Capture(width, height, std::move(pixels));
}

std::vector<Probe> OffscreenFrame::defaultFrameProbes() const
{
    return ::defaultFrameProbes(view());
}

void OffscreenFrame::expectProbes(const std::vector<Probe> &probes) const
{
    EXPECT_EQ(std::vector<std::string>{}, failedProbes(frame(), probes, tolerance));
}
