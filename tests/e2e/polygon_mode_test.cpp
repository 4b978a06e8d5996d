// F2, F3 and F4 switch the cubes between filled faces, outlines and corner points; the
// choice outlives a reset.
#include <X11/keysym.h>

#include "case_tables.h"
#include "exemplo_fixture.h"

// The probes are those of tests/data, which the browser's suite reads too.
static std::vector<Probe> outlineProbes(const ViewMap &view)
{
    return readProbeTable("outline_probes.txt", view);
}

static std::vector<Probe> pointProbes(const ViewMap &view)
{
    return readProbeTable("point_probes.txt", view);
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
                         [](const ::testing::TestParamInfo<PolygonModeCase> &tested) { return tested.param.name; });
