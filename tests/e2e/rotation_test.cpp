// Turning the figure with the mouse, read back from the window: which way each axis line
// leaves the origin and the corner triad's origin.
#include <cmath>
#include <functional>

#include "exemplo_fixture.h"

// Circles around the origin clear of the central cube, which reaches at most 29 pixels
// out whatever its turn.
static const double innerRadius = 45.0;
static const double nearRadius = 60.0;
// Circles around the corner triad, whose lines are 20 pixels long at rest: the smaller
// one still meets a line tilted well out of the view's plane.
static const double cornerRadius = 10.0;
static const double smallCornerRadius = 6.0;

// Where the pointer is when clicking: anywhere in the window will do.
static const int clickX = 30;
static const int clickY = 370;

static const double figureTolerance = 6.0;
static const double cornerTolerance = 15.0;

static std::vector<double> figureDirections(const Capture &capture, const ViewMap &view, const Rgb &colour,
                                            double radius = nearRadius)
{
    return directionsOf(capture, view.cornerX(0), view.cornerY(0), radius, colour);
}

static std::vector<double> cornerDirections(const Capture &capture, const ViewMap &view, const Rgb &colour,
                                            double radius)
{
    return directionsOf(capture, view.cornerX(-3), view.cornerY(-3), radius, colour);
}

// A small cube's face of the same colour may cross the circle too, so the line is
// looked for among everything of that colour.
static std::optional<double> directionNear(const std::vector<double> &directions, double degrees, double tolerance)
{
    for (double direction : directions) {
        if (std::fabs(angleDifference(direction, degrees)) <= tolerance)
            return direction;
    }
    return std::nullopt;
}

// The one direction between `from` and `to` degrees, counter-clockwise.
static std::optional<double> directionBetween(const std::vector<double> &directions, double from, double to)
{
    std::optional<double> found;
    for (double direction : directions) {
        if (direction >= from && direction <= to) {
            if (found)
                return std::nullopt;
            found = direction;
        }
    }
    return found;
}

static std::string describe(const std::vector<double> &directions)
{
    std::string text = "{";
    for (double direction : directions)
        text += " " + std::to_string(direction);
    return text + " }";
}

// Collects readable failures while the readings of one frame are checked.
class FrameReading {
public:
    FrameReading(const Capture &capture, const ViewMap &view) : capture_(capture), view_(view) {}

    void expectFigureLine(const char *what, const Rgb &colour, double degrees, double radius = nearRadius)
    {
        expectLine(what, figureDirections(capture_, view_, colour, radius), degrees, figureTolerance);
    }
    void expectCornerLine(const char *what, const Rgb &colour, double degrees, double radius = cornerRadius)
    {
        expectLine(what, cornerDirections(capture_, view_, colour, radius), degrees, cornerTolerance);
    }
    void expectNoFigureLine(const char *what, const Rgb &colour)
    {
        const std::vector<double> directions = figureDirections(capture_, view_, colour);
        if (!directions.empty())
            failures_.push_back(std::string(what) + ": found lines at " + describe(directions));
    }
    void expectProbes(const std::vector<Probe> &probes)
    {
        for (const std::string &failure : failedProbes(capture_, probes))
            failures_.push_back(failure);
    }
    void fail(const std::string &failure) { failures_.push_back(failure); }

    const std::vector<std::string> &failures() const { return failures_; }

private:
    void expectLine(const char *what, const std::vector<double> &directions, double degrees, double tolerance)
    {
        if (!directionNear(directions, degrees, tolerance))
            failures_.push_back(std::string(what) + ": expected at " + std::to_string(degrees) + " degrees, found " +
                                describe(directions));
    }

    const Capture &capture_;
    const ViewMap &view_;
    std::vector<std::string> failures_;
};

// Positive angles, as GL turns them: about X the Z axis swings down the window, about Y
// it swings to the right, about Z the whole figure turns counter-clockwise.
struct AxisCase {
    const char *name;
    unsigned int xButton;
    int glutButton;
    // True once the figure has turned far enough (about 30 degrees) for the readings
    // after the stop to be clear; they stay clear for several more ticks, since the stop
    // may reach the program a tick or two after the frame that showed this.
    std::function<bool(const Capture &, const ViewMap &)> turnedFarEnough;
    // True for a frame that only a turn the other way would show. Seen at any time, it
    // fails the test: turning backwards long enough would reach every other reading too.
    std::function<bool(const Capture &, const ViewMap &)> turnedTheWrongWay;
    std::function<void(FrameReading &, const Capture &, const ViewMap &)> expectStoppedFrame;
};

static AxisCase aboutX()
{
    return {"AboutXWithTheLeftButton",
            1,
            0,
            [](const Capture &capture, const ViewMap &view) {
                return directionNear(figureDirections(capture, view, colour::blue), 270, 20).has_value();
            },
            [](const Capture &capture, const ViewMap &view) {
                return directionNear(figureDirections(capture, view, colour::blue, innerRadius), 90, 20).has_value();
            },
            [](FrameReading &reading, const Capture &, const ViewMap &view) {
                reading.expectFigureLine("red X axis, which stays put", colour::red, 0);
                reading.expectFigureLine("green Y axis, tilted away", colour::green, 90, innerRadius);
                reading.expectFigureLine("blue Z axis, tilted down", colour::blue, 270, innerRadius);
                reading.expectCornerLine("corner triad's red line", colour::red, 0);
                reading.expectCornerLine("corner triad's blue line", colour::blue, 270, smallCornerRadius);
                reading.expectProbes(
                    {{"small X cube still at its place", view.column(4), view.row(0), pixel, {colour::magenta}},
                     {"small Y cube gone from the top", view.column(0), view.row(4), pixel, {colour::black}}});
            }};
}

static AxisCase aboutY()
{
    return {"AboutYWithTheMiddleButton",
            2,
            1,
            [](const Capture &capture, const ViewMap &view) {
                return directionNear(figureDirections(capture, view, colour::blue), 0, 20).has_value();
            },
            [](const Capture &capture, const ViewMap &view) {
                return directionNear(figureDirections(capture, view, colour::blue, innerRadius), 180, 20).has_value();
            },
            [](FrameReading &reading, const Capture &, const ViewMap &view) {
                reading.expectFigureLine("green Y axis, which stays put", colour::green, 90);
                reading.expectFigureLine("blue Z axis, turned right", colour::blue, 0, innerRadius);
                reading.expectCornerLine("corner triad's green line", colour::green, 90);
                reading.expectCornerLine("corner triad's blue line", colour::blue, 0, smallCornerRadius);
                reading.expectProbes(
                    {{"small X cube gone from the right", view.column(4), view.row(0), pixel, {colour::black}}});
            }};
}

static AxisCase aboutZ()
{
    return {"AboutZWithTheRightButton",
            3,
            2,
            [](const Capture &capture, const ViewMap &view) {
                return directionBetween(figureDirections(capture, view, colour::red), 25, 90).has_value();
            },
            [](const Capture &capture, const ViewMap &view) {
                return directionBetween(figureDirections(capture, view, colour::red), 270, 355).has_value();
            },
            [](FrameReading &reading, const Capture &capture, const ViewMap &view) {
                const auto red = directionBetween(figureDirections(capture, view, colour::red), 20, 170);
                if (!red) {
                    reading.fail("red X axis should point up and to the right, found " +
                                 describe(figureDirections(capture, view, colour::red)));
                    return;
                }
                reading.expectFigureLine("green Y axis, a right angle on", colour::green, *red + 90);
                reading.expectNoFigureLine("blue Z axis, still pointing at the viewer", colour::blue);
                reading.expectCornerLine("corner triad's red line", colour::red, *red);
                reading.expectCornerLine("corner triad's green line", colour::green, *red + 90);
                reading.expectProbes(
                    {{"small X cube gone from the right", view.column(4), view.row(0), pixel, {colour::black}}});
            }};
}

using FramePredicate = std::function<bool(const Capture &, const ViewMap &)>;

// The turning tests wait through every frame on the way, so a frame of a backward turn
// is not missed: the program draws one every 50 ms and a capture takes far less.
class TurningTest : public ExemploTest {
protected:
    // Waits for a frame that has `arrived`; returns false, with a failure recorded, if
    // one `wentWrong` first or none arrives.
    bool waitForTurn(const FramePredicate &arrived, const FramePredicate &wentWrong, const std::string &what)
    {
        bool wrong = false;
        const Capture found = waitForCapture([&](const Capture &capture) {
            wrong = wentWrong(capture, view());
            return wrong || arrived(capture, view());
        });
        EXPECT_FALSE(wrong) << what << ": the figure turned the wrong way";
        EXPECT_FALSE(found.empty()) << what << ": the figure did not turn as expected";
        return !wrong && !found.empty();
    }
};

class RotationAboutEachAxis : public TurningTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(RotationAboutEachAxis, StartsWithItsButtonAndStopsWithASecondPressWhereItIs)
{
    const AxisCase &axis = GetParam();
    clickAndExpectEcho(axis.xButton, axis.glutButton, clickX, clickY);
    ASSERT_TRUE(waitForTurn(axis.turnedFarEnough, axis.turnedTheWrongWay, axis.name));

    clickAndExpectEcho(axis.xButton, axis.glutButton, clickX, clickY);
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty()) << "the figure kept turning after the second press";
    const ViewMap stillView = view();
    FrameReading reading(still, stillView);
    axis.expectStoppedFrame(reading, still, stillView);
    EXPECT_EQ(std::vector<std::string>{}, reading.failures());
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Axes, RotationAboutEachAxis, ::testing::Values(aboutX(), aboutY(), aboutZ()),
                         [](const ::testing::TestParamInfo<AxisCase> &tested) { return tested.param.name; });

using RotationSwitch = TurningTest;

static FramePredicate redBetween(double from, double to)
{
    return [=](const Capture &capture, const ViewMap &view) {
        return directionBetween(figureDirections(capture, view, colour::red), from, to).has_value();
    };
}

static FramePredicate blueBetween(double from, double to)
{
    return [=](const Capture &capture, const ViewMap &view) {
        return directionBetween(figureDirections(capture, view, colour::blue, innerRadius), from, to).has_value();
    };
}

// Each step is told apart by the blue Z axis: a point while only Z has turned, then a
// line straight to the right while Y turns, then a line sinking below that while X turns.
TEST_F(RotationSwitch, AnotherButtonSwitchesTheAxisWithoutAPauseAndTheSameButtonStops)
{
    clickAndExpectEcho(3, 2, clickX, clickY);
    ASSERT_TRUE(waitForTurn(redBetween(30, 90), redBetween(270, 355), "right button, about Z"));

    clickAndExpectEcho(2, 1, clickX, clickY);
    ASSERT_TRUE(waitForTurn(
        [](const Capture &capture, const ViewMap &view) {
            return directionNear(figureDirections(capture, view, colour::blue), 0, 3).has_value();
        },
        blueBetween(90, 270), "middle button, switched to Y"));

    clickAndExpectEcho(1, 0, clickX, clickY);
    ASSERT_TRUE(waitForTurn(blueBetween(270, 345), blueBetween(15, 90), "left button, switched to X"));

    clickAndExpectEcho(1, 0, clickX, clickY);
    EXPECT_FALSE(waitUntilStill().empty()) << "a second press of the left button did not stop the figure";
    expectNoFurtherOutput();
}
