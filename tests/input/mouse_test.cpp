// The mouse handler: how a press starts, switches and stops the rotation, and the echo.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console_capture.h"
#include "controls_table.h"
#include "input/mouse.h"
#include "recording_glut.h"
#include "scene/scene_state.h"

namespace {

class MouseHandler : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetState();
        forgetRecordedCalls();
    }

    // Runs the mouse handler with the console captured and returns exactly what it wrote; the
    // position defaults to (0, 0).
    static std::string event(int button, int state, int x = 0, int y = 0)
    {
        ConsoleCapture console;
        mouse(button, state, x, y);
        return console.text();
    }
};

// One row of the press table: the rotation flag and axis before the press, the button pressed, and
// the flag and axis expected after it.
struct PressCase {
    const char *name;
    bool rotatingBefore;
    int axisBefore;
    int button;
    bool rotatingAfter;
    int axisAfter;
};

TEST_F(MouseHandler, APressStartsSwitchesOrStopsTheRotation)
{
    // A press of the button of the running axis stops it, a press of another switches to that
    // axis, and when stopped any button starts its own axis; a stop keeps the axis number, as
    // "right stops Z" leaves 2.
    const std::vector<PressCase> cases = {
        {"left starts X", false, 0, GLUT_LEFT_BUTTON, true, 0},
        {"middle starts Y", false, 0, GLUT_MIDDLE_BUTTON, true, 1},
        {"right starts Z after a stop on Y", false, 1, GLUT_RIGHT_BUTTON, true, 2},
        {"left again stops X", true, 0, GLUT_LEFT_BUTTON, false, 0},
        {"right stops Z", true, 2, GLUT_RIGHT_BUTTON, false, 2},
        {"middle switches X to Y", true, 0, GLUT_MIDDLE_BUTTON, true, 1},
        {"right switches Y to Z", true, 1, GLUT_RIGHT_BUTTON, true, 2},
        {"left switches Z to X", true, 2, GLUT_LEFT_BUTTON, true, 0},
    };
    for (const PressCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the state it starts from, since the loop does not reset the scene between
        // cases.
        sceneState.rotating = c.rotatingBefore;
        sceneState.rotationAxis = c.axisBefore;

        event(c.button, GLUT_DOWN);

        EXPECT_EQ(sceneState.rotating, c.rotatingAfter);
        EXPECT_EQ(sceneState.rotationAxis, c.axisAfter);
    }
    // No press in the table leaves a recorded GLUT call behind.
    EXPECT_TRUE(recorded.calls.empty());
}

// Traced: left starts X, left again stops X, right starts Z; the angle of axis 0 must still be 35.
TEST_F(MouseHandler, AStoppedAxisKeepsItsAngle)
{
    sceneState.rotationAngles[0] = 35.0f;
    event(GLUT_LEFT_BUTTON, GLUT_DOWN);
    event(GLUT_LEFT_BUTTON, GLUT_DOWN);
    event(GLUT_RIGHT_BUTTON, GLUT_DOWN);

    EXPECT_TRUE(sceneState.rotating);
    EXPECT_EQ(sceneState.rotationAxis, 2);
    EXPECT_EQ(sceneState.rotationAngles[0], 35.0f);
}

TEST_F(MouseHandler, ReleasesAndOtherButtonsAreEchoedAndChangeNothing)
{
    struct EchoCase {
        int button;
        int state;
        int x;
        int y;
        std::string echo;
    };
    // The echo reads "Mouse button:B state:S coord:X Y", with GLUT_DOWN printed as 0 and GLUT_UP
    // as 1; rows cover releases of the three buttons and presses of codes outside them, including
    // -1.
    const std::vector<EchoCase> cases = {
        {GLUT_LEFT_BUTTON, GLUT_UP, 200, 200, "Mouse button:0 state:1 coord:200 200\n"},
        {GLUT_MIDDLE_BUTTON, GLUT_UP, 0, 399, "Mouse button:1 state:1 coord:0 399\n"},
        {GLUT_RIGHT_BUTTON, GLUT_UP, 17, 3, "Mouse button:2 state:1 coord:17 3\n"},
        {3, GLUT_DOWN, 120, 80, "Mouse button:3 state:0 coord:120 80\n"},
        {4, GLUT_UP, 120, 80, "Mouse button:4 state:1 coord:120 80\n"},
        {7, GLUT_DOWN, -5, 1000, "Mouse button:7 state:0 coord:-5 1000\n"},
        {-1, GLUT_DOWN, 1, 2, "Mouse button:-1 state:0 coord:1 2\n"},
    };
    for (const EchoCase &c : cases) {
        SCOPED_TRACE(c.echo);
        EXPECT_EQ(event(c.button, c.state, c.x, c.y), c.echo);
        // The fixture reset left rotation off on axis 0, and none of these events may change that.
        EXPECT_FALSE(sceneState.rotating);
        EXPECT_EQ(sceneState.rotationAxis, 0);
    }
    EXPECT_TRUE(recorded.calls.empty());
}

// A press of a button of the controls' table (docs/controls.md) changes the scene; a press of
// any other, nothing.
TEST_F(MouseHandler, APressActsForTheButtonsOfTheControlsTableAlone)
{
    // Gathers every button code the controls table names, over all its controls and their events.
    std::vector<int> tableButtons;
    for (const Control &control : readControlsTable()) {
        for (const ControlEvent &e : control.events) {
            if (e.kind == ControlEvent::Kind::button)
                tableButtons.push_back(e.code);
        }
    }
    // Every button from -1 to 16 is pressed from a fresh reset, and the whole scene state is
    // compared with its copy from before.
    for (int button = -1; button <= 16; ++button) {
        SCOPED_TRACE("button " + std::to_string(button));
        resetState();
        const SceneState before = sceneState;
        event(button, GLUT_DOWN, 200, 200);
        const bool inTable = std::find(tableButtons.begin(), tableButtons.end(), button) != tableButtons.end();
        // A button changes the scene exactly when the table lists it; the message names whichever
        // side is wrong.
        EXPECT_EQ(inTable, sceneState != before)
            << (inTable ? "the table's button does nothing" : "it acts, and the table lacks it");
    }
}

TEST_F(MouseHandler, AClickWritesAPressLineAndAReleaseLine)
{
    const std::string written =
        event(GLUT_MIDDLE_BUTTON, GLUT_DOWN, 310, 42) + event(GLUT_MIDDLE_BUTTON, GLUT_UP, 310, 42);

    EXPECT_EQ(written, "Mouse button:1 state:0 coord:310 42\nMouse button:1 state:1 coord:310 42\n");
    // The middle press started rotation on Y and the release that follows leaves it running.
    EXPECT_TRUE(sceneState.rotating);
    EXPECT_EQ(sceneState.rotationAxis, 1);
}

}  // namespace
