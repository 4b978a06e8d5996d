// Resetting with "i", "I" or F1 while everything moves: the figure stops square to the
// view, the cubes take their first size and places again, and the trace stops.
#include <X11/keysym.h>

#include "exemplo_fixture.h"

// echoLines lists every echo the key produces, in order; the last one is the line the test waits
// for after typing.
struct ResetCase {
    const char *name;
    KeySymbol key;
    std::vector<std::string> echoLines;  // without their line feeds
};

class Reset : public ExemploTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(Reset, StopsEverythingAndBringsBackTheFirstFrame)
{
    clickAndExpectEcho(3, 2, 30, 370);
    for (int press = 0; press < 3; ++press)
        typeAndExpect(XK_plus, specialKeyEcho(glutShiftLeft) + keyEcho('+'));
    typeAndExpect(XK_p, keyEcho('p'));
    // Three lines must follow "p" within eventTimeout, or the small cubes are taken not to have
    // started.
    ASSERT_EQ(3u, program_->takeLines(3, eventTimeout).size()) << "the small cubes did not start";
    // The right-button turn is about Z, so the red X axis, which lies at 0 degrees at rest, must
    // be seen between 20 and 160 degrees.
    ASSERT_FALSE(waitForCapture([&](const Capture &capture) {
                     for (double red : directionsOf(capture, view().cornerX(0), view().cornerY(0), 100, colour::red)) {
                         if (red >= 20 && red <= 160)
                             return true;
                     }
                     return false;
                 }).empty())
        << "the figure did not turn";

    type(GetParam().key);
    const auto before = program_->takeLinesUntil(GetParam().echoLines.back(), eventTimeout);
    ASSERT_TRUE(before) << "no echo for the reset key";
    std::vector<std::string> echoes;
    // Trace points may come mixed in with the echoes while the trace runs, so they are dropped
    // before comparing.
    for (const std::string &line : *before) {
        if (!tracePoint(line))
            echoes.push_back(line);
    }
    // For UpperCaseI the result must be the shift echo 112 followed by the "I" echo.
    echoes.push_back(GetParam().echoLines.back());
    EXPECT_EQ(GetParam().echoLines, echoes);

    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty()) << "something still moves after the reset";
    EXPECT_EQ(std::vector<std::string>{}, failedProbes(still, defaultFrameProbes(view())));
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Reset,
    ::testing::Values(ResetCase{"LowerCaseI", XK_i, {"Carregou na tecla i"}},
                      ResetCase{"UpperCaseI", XK_I, {"Carregou na tecla especial 112", "Carregou na tecla I"}},
                      ResetCase{"F1", XK_F1, {"Carregou na tecla especial 1"}}),
    [](const ::testing::TestParamInfo<ResetCase> &tested) { return tested.param.name; });
