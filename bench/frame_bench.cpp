// Frame cost: one frame of Exemplo, in each polygon mode, and one of the floor, drawn by
// Mesa's off-screen renderer at four window sizes, with the heap allocations made while
// each frame is drawn. The swap is the off-screen stand-in's glFinish, so every frame
// is complete when it is timed.
#include <GL/osmesa.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "floor_scene.h"
#include "heap_counter.h"
#include "render/frame.h"
#include "render/projection.h"

namespace {

struct WindowSize {
    const char *name;
    int width;
    int height;
};

const WindowSize windowSizes[] = {
    {"400x400", 400, 400},
    {"1280x720", 1280, 720},
    {"1920x1080", 1920, 1080},
    {"3840x2160", 3840, 2160},
};

struct PolygonMode {
    const char *name;
    GLenum mode;
};

const PolygonMode polygonModes[] = {
    {"fill", GL_FILL},
    {"line", GL_LINE},
    {"point", GL_POINT},
};

// A context with a depth buffer on a buffer of the window's size, as the program's window has.
class OffscreenWindow {
public:
    OffscreenWindow(int width, int height)
        : pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0),
          context(OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr))
    {
        current = context != nullptr && OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, width, height);
    }
    ~OffscreenWindow()
    {
        if (context != nullptr)
            OSMesaDestroyContext(context);
    }
    OffscreenWindow(const OffscreenWindow &) = delete;
    OffscreenWindow &operator=(const OffscreenWindow &) = delete;

    bool ready() const { return current; }

    // Any lit pixel: a frame timed while nothing was drawn would measure nothing.
    bool showsSomething() const
    {
        for (std::size_t at = 0; at < pixels.size(); at += 4) {
            if (pixels[at] != 0 || pixels[at + 1] != 0 || pixels[at + 2] != 0)
                return true;
        }
        return false;
    }

private:
    std::vector<std::uint8_t> pixels;
    OSMesaContext context;
    bool current = false;
};

void measureFrames(benchmark::State &state, const WindowSize &size, const std::function<void()> &setUp,
                   void (*drawFrame)())
{
    OffscreenWindow window(size.width, size.height);
    if (!window.ready()) {
        state.SkipWithError("OSMesa gave no context");
        return;
    }
    setUp();
    reshape(size.width, size.height);
    // The first frame builds the driver's drawing code; the program pays that once, at start.
    drawFrame();

    resetAllocationCount();
    for (auto _ : state) {
        countAllocations(true);
        drawFrame();
        countAllocations(false);
    }
    const HeapAllocations allocations = allocationsCounted();

    if (!window.showsSomething()) {
        state.SkipWithError("the frame left the window black");
        return;
    }
    state.counters["pixels"] = static_cast<double>(size.width) * size.height;
    state.counters["own_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.own), benchmark::Counter::kAvgIterations);
    state.counters["all_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations.all), benchmark::Counter::kAvgIterations);
}

void programFrame(benchmark::State &state, WindowSize size, PolygonMode polygonMode)
{
    measureFrames(
        state, size,
        [polygonMode] {
            initRendering();
            // What F2, F3 and F4 do, without their console echo.
            glPolygonMode(GL_FRONT_AND_BACK, polygonMode.mode);
        },
        display);
}

void floorFrame(benchmark::State &state, WindowSize size)
{
    measureFrames(state, size, initFloorRendering, displayFloor);
}

// llvmpipe rasterises on threads of its own: the CPU time is the whole process's, and the
// wall time is what a frame takes from the first call to finished pixels.
void timedAsFrames(benchmark::internal::Benchmark *frames)
{
    frames->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
}

// Named in the benchmark's context so that each result says what drew it.
void describeRenderer()
{
    OffscreenWindow window(1, 1);
    if (!window.ready())
        return;
    const auto text = [](GLenum name) {
        const GLubyte *value = glGetString(name);
        return value == nullptr ? std::string("unknown") : std::string(reinterpret_cast<const char *>(value));
    };
    benchmark::AddCustomContext("gl_renderer", text(GL_RENDERER));
    benchmark::AddCustomContext("gl_version", text(GL_VERSION));
}

void registerFrameBenchmarks()
{
    for (const WindowSize &size : windowSizes) {
        for (const PolygonMode &mode : polygonModes)
            timedAsFrames(benchmark::RegisterBenchmark((std::string("program/") + mode.name + "/" + size.name).c_str(),
                                                       programFrame, size, mode));
        timedAsFrames(benchmark::RegisterBenchmark((std::string("floor/") + size.name).c_str(), floorFrame, size));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    describeRenderer();
    registerFrameBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
