// The soak: Exemplo left running for as long as asked, with everything animating and input
// all along, its resident memory sampled as it goes. Run by scripts/soak.sh SECONDS.
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "exemplo_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

int soakSeconds = 60;

// Memory that the program may gain once warmed up, over the whole run.
const long allowedGrowthKiB = 1024;

// About three seconds of rounds: long enough for the cubes to go in and out again.
const int roundsPerReset = 50;

// The small cubes turn at the cube's size (down to just under 0.3) and at 4.0, one step
// of 0.1 past either at most.
const double lowestTrace = 0.3 - 0.1 - 1e-5;
const double highestTrace = 4.0 + 0.1 + 1e-5;

struct MemorySample {
    double seconds;  // since the soak began
    long kiB;
};

// The rise of the least-squares line through the samples, from the first sample's time to the
// last's. Window buffers freed and made again swing single samples by a megabyte or more, and
// a rare low or high one would decide a comparison of extremes; a leak, however small each
// piece, tilts the line through all of them.
double trendGrowthKiB(const std::vector<MemorySample> &samples)
{
    double meanSeconds = 0, meanKiB = 0;
    for (const MemorySample &sample : samples) {
        meanSeconds += sample.seconds;
        meanKiB += static_cast<double>(sample.kiB);
    }
    meanSeconds /= static_cast<double>(samples.size());
    meanKiB /= static_cast<double>(samples.size());
    double covariance = 0, variance = 0;
    for (const MemorySample &sample : samples) {
        covariance += (sample.seconds - meanSeconds) * (static_cast<double>(sample.kiB) - meanKiB);
        variance += (sample.seconds - meanSeconds) * (sample.seconds - meanSeconds);
    }
    if (variance == 0)
        return 0;
    return covariance / variance * (samples.back().seconds - samples.front().seconds);
}

long residentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

class Soak : public ExemploTest {
protected:
    // Consumes the console up to each expected line in turn. Only trace lines may come
    // between: each in range and one step from the last, so none was lost either.
    void expectLines(const std::vector<std::string> &lines)
    {
        for (const std::string &line : lines) {
            const auto before = program_->takeLinesUntil(line, eventTimeout);
            ASSERT_TRUE(before) << "no line \"" << line << "\" on the console";
            for (const std::string &other : *before)
                checkTraceLine(other);
            ++linesMatched_;
        }
    }

    void checkTraceLine(const std::string &line)
    {
        const std::optional<TracePoint> point = tracePoint(line);
        ASSERT_TRUE(point) << "unexpected console line \"" << line << "\"";
        EXPECT_GE(point->offset, lowestTrace) << line;
        EXPECT_LE(point->offset, highestTrace) << line;
        if (lastTrace_) {
            EXPECT_NEAR(0.1, std::fabs(point->offset - lastTrace_->offset), 1e-3)
                << "a trace line is missing before " << line;
        }
        lastTrace_ = point;
        ++traceLines_;
    }

    void key(KeySymbol keysym, const std::vector<std::string> &echoes)
    {
        type(keysym);
        ++keysSent_;
        sent_.push_back(controlEventOf(keysym));
        expectLines(echoes);
    }

    void button(unsigned int xButton, int glutButton)
    {
        click(xButton, 200, 200);
        ++buttonsSent_;
        sent_.push_back({ControlEvent::Kind::button, glutButton});
        expectLines(splitLines(mouseEcho(glutButton, 0, 200, 200) + mouseEcho(glutButton, 1, 200, 200)));
    }

    void resizeTo(int width, int height)
    {
        x_->resize(window_, width, height);
        ASSERT_TRUE(waitUntil([&] {
            program_->readAvailable();
            const auto geometry = x_->geometry(window_);
            return geometry && geometry->width == width && geometry->height == height;
        })) << "the window did not take the size "
            << width << "x" << height;
    }

    // From turning about X with the cubes sliding, through every key, button and a few
    // sizes, back to turning about X with the cubes sliding, in a 400 by 400 window. A
    // reset ends only some rounds, so that the cubes also make whole trips in between.
    void round(bool endsWithAReset)
    {
        const std::string shift = "Carregou na tecla especial 112";
        key(XK_F3, {"Carregou na tecla especial 3"});
        key(XK_F4, {"Carregou na tecla especial 4"});
        key(XK_F2, {"Carregou na tecla especial 2"});
        key(XK_plus, {shift, "Carregou na tecla +"});
        key(XK_plus, {shift, "Carregou na tecla +"});
        key(XK_minus, {"Carregou na tecla -"});
        key(XK_minus, {"Carregou na tecla -"});
        button(2, 1);
        button(3, 2);
        button(1, 0);
        button(4, 3);
        button(5, 4);
        key(XK_p, {"Carregou na tecla p"});
        key(XK_P, {shift, "Carregou na tecla P"});
        std::vector<std::string> help = splitLines(expectedHelp(true));
        help.push_back("Carregou na tecla h");
        key(XK_h, help);
        resizeTo(520, 300);
        resizeTo(300, 520);
        resizeTo(400, 400);
        if (!endsWithAReset)
            return;
        key(XK_i, {"Carregou na tecla i"});
        // The reset puts the cubes back at 4.0: the trace starts afresh.
        lastTrace_.reset();
        key(XK_p, {"Carregou na tecla p"});
        button(1, 0);
    }

    long linesMatched_ = 0;
    long traceLines_ = 0;
    long keysSent_ = 0;
    long buttonsSent_ = 0;
    std::optional<TracePoint> lastTrace_;
    std::vector<ControlEvent> sent_;
};

TEST_F(Soak, RunsWithoutGrowingOrLosingALineAndResetsToTheFirstFrame)
{
    key(XK_p, {"Carregou na tecla p"});
    button(1, 0);

    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(soakSeconds);
    // Mesa's and the C library's heaps settle within the first half minute or so.
    const auto warmUp = start + std::chrono::seconds(std::min(60, soakSeconds / 2));
    auto nextReport = start;
    std::vector<MemorySample> settled;  // one sample a round after the warm-up
    int rounds = 0;
    while (Clock::now() < end && !HasFailure()) {
        round(rounds % roundsPerReset == roundsPerReset - 1);
        ++rounds;
        const auto now = Clock::now();
        const long kiB = residentKiB(program_->pid());
        if (now >= warmUp)
            settled.push_back({std::chrono::duration<double>(now - start).count(), kiB});
        if (now >= nextReport) {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - start).count();
            std::printf("soak: %4llds  %5d rounds  RSS %ld KiB\n", static_cast<long long>(seconds), rounds, kiB);
            std::fflush(stdout);
            nextReport = now + std::chrono::seconds(5);
        }
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_GE(settled.size(), 3u) << "the run ended before the warm-up did";

    const auto byKiB = [](const MemorySample &a, const MemorySample &b) { return a.kiB < b.kiB; };
    const long lowestKiB = std::min_element(settled.begin(), settled.end(), byKiB)->kiB;
    const long highestKiB = std::max_element(settled.begin(), settled.end(), byKiB)->kiB;
    const double growthKiB = trendGrowthKiB(settled);
    std::printf("soak: %d rounds, %ld keys and %ld buttons sent, %ld echo lines and %ld trace lines read\n", rounds,
                keysSent_, buttonsSent_, linesMatched_, traceLines_);
    std::printf("soak: RSS after warm-up: %zu samples over %.0f s, lowest %ld KiB, highest %ld KiB; growth along "
                "their trend %+.0f KiB (limit %ld)\n",
                settled.size(), settled.back().seconds - settled.front().seconds, lowestKiB, highestKiB, growthKiB,
                allowedGrowthKiB);
    EXPECT_LT(growthKiB, static_cast<double>(allowedGrowthKiB)) << "the program kept growing";

    // Whatever went before, a reset must bring back the very first frame.
    key(XK_i, {"Carregou na tecla i"});
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty()) << "something still moves after the reset";
    EXPECT_EQ(std::vector<std::string>{}, failedProbes(still, defaultFrameProbes(view())));
    // Every control was sent, but ESC, which would end the run.
    EXPECT_EQ(std::vector<std::string>{}, controlsNotSent(sent_, true))
        << "controls of docs/controls.md the soak never sends";
}

}  // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (argc > 1) {
        soakSeconds = std::atoi(argv[1]);
        if (soakSeconds < 4) {
            std::fprintf(stderr, "usage: %s [gtest options] SECONDS   (at least 4)\n", argv[0]);
            return 2;
        }
    }
    // The C library moves its threshold for giving large blocks their own mappings up to the
    // largest block freed so far, so window buffers freed by a resize come back on its heap,
    // where they may or may not be returned: the resident size then wanders by a megabyte or
    // two for reasons of the heap's layout, not of what the program holds. At a fixed threshold
    // (the library's own starting value) every freed buffer goes back to the system at once.
    setenv("MALLOC_MMAP_THRESHOLD_", "131072", 1);
    return RUN_ALL_TESTS();
}
