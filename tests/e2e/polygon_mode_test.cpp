// F2, F3 and F4 switch the cubes between filled faces, outlines and corner points; the
// choice outlives a reset.
#include <X11/keysym.h>

#include "exemplo_fixture.h"

// Where a face meets another at the same depth, the face drawn first keeps the pixel:
// the central cube's left edge is the yellow left face's, its right edge the green right face's.
static std::vector<Probe> outlineProbes(const ViewMap &v)
{
    return {
        {"inside the central cube's front face", v.column(-0.25), v.row(-0.25), colour::black},
        {"central cube's left edge", v.column(-0.5), v.row(-0.25), colour::yellow, v.column(-0.5) - 1},
        {"central cube's right edge", v.column(0.5), v.row(-0.25), colour::green, v.column(0.5) - 1},
        {"red X axis, drawn alike in every mode", v.column(2.5), v.row(0), colour::red, std::nullopt, v.row(0) - 1},
    };
}

static std::vector<Probe> pointProbes(const ViewMap &v)
{
    return {
        {"inside the central cube's front face", v.column(-0.25), v.row(-0.25), colour::black},
        {"middle of the central cube's left edge", v.column(-0.5), v.row(-0.25), colour::black},
        {"middle of the central cube's left edge", v.column(-0.5) - 1, v.row(-0.25), colour::black},
        {"central cube's top left corner", v.column(-0.5), v.row(0.5), colour::red, v.column(-0.5) - 1,
         v.row(0.5) - 1},
        {"red X axis, drawn alike in every mode", v.column(2.5), v.row(0), colour::red, std::nullopt, v.row(0) - 1},
    };
}

struct PolygonModeCase {
    const char *name;
    KeySymbol key;
    int glutCode;
    std::vector<Probe> (*probes)(const ViewMap &view);
};

class PolygonMode : public ExemploTest, public ::testing::WithParamInterface<PolygonModeCase> {};

TEST_P(PolygonMode, ShowsAtOnceSurvivesAResetAndF2FillsTheFacesAgain)
{
    const PolygonModeCase &mode = GetParam();
    typeAndExpect(mode.key, specialKeyEcho(mode.glutCode));
    EXPECT_EQ(std::vector<std::string>{}, waitForProbes(mode.probes(view())));

    typeAndExpect(XK_i, keyEcho('i'));
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty());
    EXPECT_EQ(std::vector<std::string>{}, failedProbes(still, mode.probes(view()))) << "the reset changed the mode";

    typeAndExpect(XK_F2, specialKeyEcho(2));
    EXPECT_EQ(std::vector<std::string>{}, waitForProbes(defaultFrameProbes(view())));
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Modes, PolygonMode,
                         ::testing::Values(PolygonModeCase{"F3Outlines", XK_F3, 3, outlineProbes},
                                           PolygonModeCase{"F4Points", XK_F4, 4, pointProbes}),
                         [](const ::testing::TestParamInfo<PolygonModeCase> &info) { return info.param.name; });
