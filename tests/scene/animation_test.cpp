// The animation tick: re-arming, rotation and its wrap, the small cubes' legs and their
// console trace, checked against a recording stand-in for GLUT.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console_capture.h"
#include "recording_glut.h"
#include "scene/animation.h"
#include "scene/scene_state.h"
#include "scene_expectations.h"

namespace {

// Each test starts from the state resetState gives and an empty call record, so angles, offsets
// and GLUT calls left by an earlier test cannot show up in this one's expectations.
class AnimationTick : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetState();
        forgetRecordedCalls();
    }

    // Runs n ticks and returns what they wrote.
    static std::string tick(int n)
    {
        // One capture spans the whole loop, so the text holds every tick's output in order, and it
        // is read before the capture's destructor puts standard output back.
        ConsoleCapture console;
        for (int i = 0; i < n; ++i)
            timerTick(0);
        return console.text();
    }

    // Splits at each newline and drops whatever follows the last one: "4.000000\n3.900000\n" gives
    // two lines, and empty text gives none, so a count of lines is a count of printed lines.
    static std::vector<std::string> lines(const std::string &text)
    {
        std::vector<std::string> result;
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            result.push_back(text.substr(start, end - start));
        return result;
    }
};

// A figure left turned and small cubes stopped on their way out: a tick redraws them where
// they stand.
TEST_F(AnimationTick, ReArmsFirstAndAlwaysRedrawsButChangesNothingWhenNothingMoves)
{
    sceneState.rotationAngles[0] = 15.0f;
    sceneState.rotationAngles[1] = 30.0f;
    sceneState.rotationAngles[2] = 45.0f;
    sceneState.rotationAxis = 1;
    sceneState.smallCubesInward = false;
    sceneState.smallCubeOffset = 2.5f;
    sceneState.smallCubeSpin = 100.0f;
    // A copy of the whole state, so the comparison below catches a change to any field, not just
    // those set above.
    const SceneState before = sceneState;

    const std::string written = tick(1);

    EXPECT_EQ(written, "");
    // The order matters here: the timer is re-armed before the redisplay is posted, even with
    // nothing moving.
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"glutTimerFunc(50, timerTick, 0)", "glutPostRedisplay()"}));
    EXPECT_EQ(sceneState, before);
}

TEST_F(AnimationTick, ReArmsFirstWhenEverythingMoves)
{
    sceneState.rotating = true;
    sceneState.smallCubesMoving = true;

    tick(1);

    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"glutTimerFunc(50, timerTick, 0)", "glutPostRedisplay()"}));
}

TEST_F(AnimationTick, AngleReachesExactly360OnThe72ndTickAndWrapsTo5OnThe73rd)
{
    sceneState.rotating = true;
    sceneState.rotationAxis = 1;

    // At 5 degrees a tick, 71 ticks give 355; the 72nd keeps 360 rather than wrapping, and only
    // the 73rd, at 365, comes back to 5.
    tick(71);
    EXPECT_EQ(sceneState.rotationAngles[1], 355.0f);
    tick(1);
    EXPECT_EQ(sceneState.rotationAngles[1], 360.0f);
    tick(1);
    EXPECT_EQ(sceneState.rotationAngles[1], 5.0f);
    EXPECT_EQ(sceneState.rotationAngles[0], 0.0f);
    EXPECT_EQ(sceneState.rotationAngles[2], 0.0f);
}

// Three ticks on the default axis, then two on axis 2 and one on axis 0, end with 20 on axis 0, 10
// on axis 2 and nothing on axis 1, so the default axis is 0: 15 from the first three ticks plus 5.
TEST_F(AnimationTick, EachAxisResumesFromItsOwnAngle)
{
    sceneState.rotating = true;
    tick(3);
    sceneState.rotationAxis = 2;
    tick(2);
    sceneState.rotationAxis = 0;
    tick(1);

    EXPECT_EQ(sceneState.rotationAngles[0], 20.0f);
    EXPECT_EQ(sceneState.rotationAngles[1], 0.0f);
    EXPECT_EQ(sceneState.rotationAngles[2], 10.0f);
}

TEST_F(AnimationTick, FullCycleOfTheSmallCubesTracesEveryPosition)
{
    sceneState.smallCubesMoving = true;

    // Thirty-one steps of 0.1 take the offset from 4.0 to about 0.9; each line is printed before
    // its step, so the last line is about 1.0 and the leg then turns outward.
    const std::vector<std::string> inward = lines(tick(31));
    ASSERT_EQ(inward.size(), 31u);
    EXPECT_EQ(inward.front(), "4.000000");
    EXPECT_EQ(inward[1], "3.900000");
    EXPECT_EQ(inward[6], "3.400001");
    EXPECT_EQ(inward.back(), "1.000002");
    EXPECT_FALSE(sceneState.smallCubesInward);
    EXPECT_NEAR(sceneState.smallCubeOffset, 0.900002, 1e-6);
    // One inward step lands on 355 and 31 land on 205, so each inward step takes 5 degrees and
    // wraps below zero; the outward leg leaves the spin alone.
    EXPECT_EQ(sceneState.smallCubeSpin, 205.0f);

    const std::vector<std::string> outward = lines(tick(31));
    ASSERT_EQ(outward.size(), 31u);
    // Outward lines carry a "###" prefix and start from the offset where the inward leg stopped.
    EXPECT_EQ(outward.front(), "###0.900002");
    EXPECT_EQ(outward.back(), "###3.900000");
    EXPECT_TRUE(sceneState.smallCubesInward);
    EXPECT_EQ(sceneState.smallCubeOffset, 4.0f);
    EXPECT_EQ(sceneState.smallCubeSpin, 205.0f);

    // After the outward leg the next tick prints an inward line again, from 4.000000.
    EXPECT_EQ(lines(tick(1)), std::vector<std::string>{"4.000000"});
}

// Each line is the offset before its step, in six decimals. A tenth has no exact float, so
// the offset drifts from the round numbers by a few millionths, which the lines show as the
// program prints them.
TEST_F(AnimationTick, EveryLineOfACycleIsTheOffsetBeforeItsStep)
{
    sceneState.smallCubesMoving = true;

    const std::vector<std::string> inward = {
        "4.000000", "3.900000", "3.800000", "3.700000", "3.600000", "3.500000", "3.400001", "3.300001",
        "3.200001", "3.100001", "3.000001", "2.900001", "2.800001", "2.700001", "2.600001", "2.500001",
        "2.400002", "2.300002", "2.200002", "2.100002", "2.000002", "1.900002", "1.800002", "1.700002",
        "1.600002", "1.500002", "1.400002", "1.300002", "1.200002", "1.100002", "1.000002",
    };
    EXPECT_EQ(lines(tick(31)), inward);

    const std::vector<std::string> outward = {
        "###0.900002", "###1.000002", "###1.100002", "###1.200002", "###1.300002", "###1.400002", "###1.500002",
        "###1.600002", "###1.700002", "###1.800002", "###1.900002", "###2.000002", "###2.100002", "###2.200002",
        "###2.300002", "###2.400002", "###2.500001", "###2.600001", "###2.700001", "###2.800001", "###2.900001",
        "###3.000001", "###3.100001", "###3.200001", "###3.300001", "###3.400001", "###3.500000", "###3.600000",
        "###3.700000", "###3.800000", "###3.900000",
    };
    EXPECT_EQ(lines(tick(31)), outward);
}

TEST_F(AnimationTick, SpinWrapsBelowZeroOnTheFirstInwardStep)
{
    sceneState.smallCubesMoving = true;

    tick(1);

    EXPECT_EQ(sceneState.smallCubeSpin, 355.0f);
    EXPECT_FLOAT_EQ(sceneState.smallCubeOffset, 3.9f);
}

TEST_F(AnimationTick, StoppingMidLegAndStartingAgainResumesTheSameLeg)
{
    sceneState.smallCubesMoving = true;
    // Thirty-one inward ticks and nine outward ones.
    tick(40);  // nine ticks into the outward leg
    const float offset = sceneState.smallCubeOffset;
    const float spin = sceneState.smallCubeSpin;

    sceneState.smallCubesMoving = false;
    // Stopped, a tick prints nothing and leaves offset and spin as they were.
    EXPECT_EQ(tick(5), "");
    EXPECT_EQ(sceneState.smallCubeOffset, offset);
    EXPECT_EQ(sceneState.smallCubeSpin, spin);

    sceneState.smallCubesMoving = true;
    const std::vector<std::string> resumed = lines(tick(1));
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0].substr(0, 3), "###");
    EXPECT_GT(sceneState.smallCubeOffset, offset);
}

TEST_F(AnimationTick, GrowingTheCubePastTheSmallCubesTurnsThemAfterOneMoreStep)
{
    sceneState.smallCubesMoving = true;
    // Twenty steps of 0.1 from 4.0 leave the offset about 2.0.
    tick(20);  // offset about 2.0 and still heading in
    ASSERT_TRUE(sceneState.smallCubesInward);
    // The next step, to about 1.9, falls below the new size of 2.5, so the direction flips on that
    // tick and the following tick already prints an outward line.
    sceneState.cubeSize = 2.5f;

    tick(1);
    EXPECT_FALSE(sceneState.smallCubesInward);
    EXPECT_EQ(lines(tick(1))[0].substr(0, 3), "###");
}

// 1.5 minus the step 0.5 lands on 1.0, the cube size by the test's name, and equality alone is
// enough to turn the small cubes outward.
TEST_F(AnimationTick, CubesTurnOutwardWhenTheOffsetLandsExactlyOnTheCubeSize)
{
    sceneState.smallCubesMoving = true;
    sceneState.smallCubeOffset = 1.5f;
    sceneState.offsetStep = 0.5f;

    tick(1);

    EXPECT_EQ(sceneState.smallCubeOffset, 1.0f);
    EXPECT_FALSE(sceneState.smallCubesInward);
}

}  // namespace
