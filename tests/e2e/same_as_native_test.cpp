// Another build of the program (arm64's, under qemu's emulation) beside the native build, each
// in an X server of its own: the same keys typed at both, their consoles compared byte for byte
// and their frames pixel for pixel, whole. Run where EXEMPLO_NATIVE_PROGRAM names the native
// build (tests/e2e/CMakeLists.txt); elsewhere it has nothing to compare with.
#include <X11/keysym.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "exemplo_fixture.h"

namespace {

const char *const nativeProgram = std::getenv("EXEMPLO_NATIVE_PROGRAM");

// The pixels in which two frames of one size differ.
int differingPixels(const Capture &a, const Capture &b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return a.width() * a.height() + b.width() * b.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!(a.at(x, y) == b.at(x, y)))
                ++differing;
        }
    }
    return differing;
}

}  // namespace

class SameAsTheNativeBuild : public ExemploTest {
protected:
    void SetUp() override
    {
        if (nativeProgram == nullptr || *nativeProgram == '\0')
            GTEST_SKIP() << "EXEMPLO_NATIVE_PROGRAM names no native build to compare with";
        ExemploTest::SetUp();
        if (HasFatalFailure())
            return;
        nativeServer_ = std::make_unique<XvfbServer>();
        nativeX_ = std::make_unique<XDisplay>(nativeServer_->displayName());
        native_ = std::make_unique<RunningProgram>(
            std::vector<std::string>{nativeProgram},
            std::vector<EnvironmentSetting>{{"DISPLAY", nativeServer_->displayName()}, {"LC_ALL", "C.UTF-8"}},
            std::vector<std::string>{}, "\n", OutputTo::pipe, std::vector<int>{});
        ASSERT_TRUE(waitUntil([&] {
            native_->readAvailable();
            if (auto found = nativeX_->findTopLevelWindow("Exemplo"))
                nativeWindow_ = *found;
            return nativeWindow_ != 0;
        })) << "the native build showed no window";
        nativeX_->focus(nativeWindow_);
    }

    // The same key typed at both.
    void typeAtBoth(KeySymbol keysym)
    {
        type(keysym);
        nativeX_->typeKey(keysym, {});
    }

    // Waits until both show a frame other than `before` (each key of the test changes the
    // picture), the same in both, pixel for pixel: each draws on its own time after a key, so
    // frames that differ are compared again until they agree or the time is up. Gives the frame.
    Capture expectTheSameFrame(const std::string &state, const Capture &before)
    {
        Capture ours;
        Capture theirs;
        const bool same = waitUntil([&] {
            ours = capture();
            theirs = nativeX_->capture(nativeWindow_);
            return !ours.empty() && differingPixels(ours, before) > 0 && differingPixels(ours, theirs) == 0;
        });
        if (same)
            return ours;
        ADD_FAILURE() << state << ": " << differingPixels(ours, theirs) << " pixels differ from the native build's";
        saveAsPpm(ours, "same-as-native." + state + ".this.ppm");
        saveAsPpm(theirs, "same-as-native." + state + ".native.ppm");
        return ours;
    }

    std::unique_ptr<XvfbServer> nativeServer_;
    std::unique_ptr<XDisplay> nativeX_;
    std::unique_ptr<RunningProgram> native_;
    WindowId nativeWindow_ = 0;
};

TEST_F(SameAsTheNativeBuild, ConsoleAndFramesAreTheNativeBuildsByteForByteAndPixelForPixel)
{
    Capture shown = expectTheSameFrame("first", Capture());
    const struct {
        const char *state;
        KeySymbol keysym;
    } steps[] = {{"outlined", XK_F3},
                 {"outlined-larger", XK_plus},
                 {"points", XK_F4},
                 {"points-smaller", XK_minus},
                 {"points-smallest", XK_minus},
                 {"filled", XK_F2},
                 {"reset", XK_i}};
    for (const auto &step : steps) {
        typeAtBoth(step.keysym);
        shown = expectTheSameFrame(step.state, shown);
    }
    typeAtBoth(XK_h);
    typeAtBoth(XK_Escape);
    const auto ours = program_->waitForExit(eventTimeout);
    const auto theirs = native_->waitForExit(eventTimeout);
    ASSERT_TRUE(ours && theirs) << "ESC did not end both";
    EXPECT_EQ(*theirs, *ours) << "the exit status";
    EXPECT_EQ(native_->standardOutput(), program_->standardOutput());
    EXPECT_EQ(native_->standardError(), program_->standardError());
}
