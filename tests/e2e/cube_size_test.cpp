// Growing and shrinking the cubes with "+" and "-": each press shows at once in the
// central cube's width on screen, and past the limit a press is echoed and changes nothing.
#include <X11/keysym.h>

#include <cmath>

#include "exemplo_fixture.h"

// The first and last pixel columns (or rows: the cube is square and centred) whose
// centres the central cube's front face covers at a given size.
static std::pair<int, int> coveredSpan(const ViewMap &view, float size)
{
    const double half = ViewMap::pixelsPerUnit * static_cast<double>(size) / 2.0;
    const double first = view.cornerX(0) - half;
    const double last = view.cornerX(0) + half;
    return {static_cast<int>(std::floor(first - 0.5)) + 1, static_cast<int>(std::ceil(last - 0.5)) - 1};
}

// The face's edges, probed inside and just outside, away from the axis lines (which
// leave the cube to the right and upwards).
static std::vector<Probe> centralCubeWidthProbes(const ViewMap &view, float size)
{
    const auto [first, last] = coveredSpan(view, size);
    const int centre = view.column(0);
    const int inset = (last - first) / 4 + 1;
    return {
        {"left column of the face", first, centre + inset, pixel, {colour::magenta}},
        {"left of the face", first - 1, centre + inset, pixel, {colour::black}},
        {"right column of the face", last, centre + inset, pixel, {colour::magenta}},
        {"right of the face", last + 1, centre + inset, pixel, {colour::black}},
        {"top row of the face", centre - inset, first, pixel, {colour::magenta}},
        {"above the face", centre - inset, first - 1, pixel, {colour::black}},
        {"bottom row of the face", centre - inset, last, pixel, {colour::magenta}},
        {"below the face", centre - inset, last + 1, pixel, {colour::black}},
    };
}

// The central cube's size after each press, as the program is meant to reach it: steps of
// a tenth, kept in single precision (hence 2.0000002 and 0.29999992 at the ends), and a
// further press at the limit leaves the last size.
struct SizeCase {
    const char *name;
    KeySymbol key;
    char letter;
    bool shifted;
    std::vector<float> sizes;
};

class CubeSize : public ExemploTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CubeSize, EachPressShowsAtOnceUpToTheLimitWhereAFurtherPressOnlyEchoes)
{
    const SizeCase &change = GetParam();
    const std::string echo = (change.shifted ? specialKeyEcho(glutShiftLeft) : std::string()) + keyEcho(change.letter);
    for (std::size_t press = 0; press < change.sizes.size(); ++press) {
        SCOPED_TRACE("press " + std::to_string(press + 1) + ", size " + std::to_string(change.sizes[press]));
        typeAndExpect(change.key, echo);
        EXPECT_EQ(std::vector<std::string>{}, waitForProbes(centralCubeWidthProbes(view(), change.sizes[press])));
    }

    // Past the limit nothing is redrawn, so there is no new frame to wait for: the frame
    // is read once the figure has settled, and must still show the last size. Its echo is read
    // after that wait, which leaves the program's own lines unread.
    SCOPED_TRACE("a press past the limit");
    type(change.key);
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty());
    expectOutput(echo);
    EXPECT_EQ(std::vector<std::string>{}, failedProbes(still, centralCubeWidthProbes(view(), change.sizes.back())));
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Limits, CubeSize,
                         ::testing::Values(SizeCase{"TenPlusesReachTwo",
                                                    XK_plus,
                                                    '+',
                                                    true,
                                                    {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f, 1.7f, 1.8f, 1.9f, 2.0000002f}},
                                           SizeCase{"SevenMinusesReachPointThree",
                                                    XK_minus,
                                                    '-',
                                                    false,
                                                    {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.29999992f}}),
                         [](const ::testing::TestParamInfo<SizeCase> &tested) { return tested.param.name; });

TEST_F(CubeSize, AtTheUpperLimitTheCentralCubeIsEightyPixelsWide)
{
    for (int press = 0; press < 11; ++press)
        typeAndExpect(XK_plus, specialKeyEcho(glutShiftLeft) + keyEcho('+'));
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty());
    const ViewMap v = view();
    const int row = v.row(-0.75);
    EXPECT_TRUE(isNear(still.at(v.column(0) - 40, row), colour::magenta));
    EXPECT_TRUE(isNear(still.at(v.column(0) + 39, row), colour::magenta));
    EXPECT_TRUE(isNear(still.at(v.column(0) - 41, row), colour::black));
    EXPECT_TRUE(isNear(still.at(v.column(0) + 40, row), colour::black));
}
