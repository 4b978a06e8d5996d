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
        {"left column of the face", first, centre + inset, colour::magenta},
        {"left of the face", first - 1, centre + inset, colour::black},
        {"right column of the face", last, centre + inset, colour::magenta},
        {"right of the face", last + 1, centre + inset, colour::black},
        {"top row of the face", centre - inset, first, colour::magenta},
        {"above the face", centre - inset, first - 1, colour::black},
        {"bottom row of the face", centre - inset, last, colour::magenta},
        {"below the face", centre - inset, last + 1, colour::black},
    };
}

struct SizeCase {
    const char *name;
    KeySymbol key;
    char letter;
    bool shifted;
    // The size after one press, worked out the way the program does it: the double
    // step added to the single-precision size, rounded back, within the limits.
    float (*press)(float size);
    int pressesToLimit;
    float limit;
};

static float grow(float size)
{
    return size < 2.0f ? static_cast<float>(size + 0.1) : size;
}

static float shrink(float size)
{
    return size > 0.3 ? static_cast<float>(size - 0.1) : size;
}

class CubeSize : public ExemploTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CubeSize, EachPressShowsAtOnceUpToTheLimitWhereAFurtherPressOnlyEchoes)
{
    const SizeCase &change = GetParam();
    const std::string echo = (change.shifted ? specialKeyEcho(glutShiftLeft) : std::string()) + keyEcho(change.letter);
    float size = 1.0f;
    for (int press = 1; press <= change.pressesToLimit; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        size = change.press(size);
        typeAndExpect(change.key, echo);
        EXPECT_EQ(std::vector<std::string>{}, waitForProbes(centralCubeWidthProbes(view(), size)));
    }
    EXPECT_FLOAT_EQ(change.limit, size);

    typeAndExpect(change.key, echo);
    EXPECT_EQ(size, change.press(size)) << "the limit worked out here is wrong";
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty());
    EXPECT_EQ(std::vector<std::string>{}, failedProbes(still, centralCubeWidthProbes(view(), size)));
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Limits, CubeSize,
                         ::testing::Values(SizeCase{"TenPlusesReachTwo", XK_plus, '+', true, grow, 10, 2.0000002f},
                                           SizeCase{"SevenMinusesReachPointThree", XK_minus, '-', false, shrink, 7,
                                                    0.29999992f}),
                         [](const ::testing::TestParamInfo<SizeCase> &info) { return info.param.name; });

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
