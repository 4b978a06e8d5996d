// The web build's matrix stacks (src/web/matrix_stacks.cpp, built here natively) against
// Mesa's: the same calls made on both, and after every call the model-view and projection
// matrices that glGetFloatv gives agree with the layer's to within float rounding. The calls
// are the program's own, recorded from its frame and view at a few scene states and window
// sizes, and hand-written ones for the layer's corner cases.
#include <GL/osmesa.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "matrix_calls.h"
#include "render/frame.h"
#include "render/projection.h"
#include "scene/scene_state.h"
#include "web/layer_state.h"
#include "web/matrix_stacks.h"

namespace {

struct TransformCase {
    const char *name;
    std::vector<Step> steps;
};

// Steps as the program writes its calls.
Step mode(GLenum which)
{
    return {Call::matrixMode, static_cast<double>(which)};
}
const Step identity{Call::loadIdentity};
const Step push{Call::push};
const Step pop{Call::pop};
Step rotate(double angle, double x, double y, double z)
{
    return {Call::rotate, angle, x, y, z};
}
Step translate(double x, double y, double z)
{
    return {Call::translate, x, y, z};
}
Step scale(double x, double y, double z)
{
    return {Call::scale, x, y, z};
}
Step ortho(double left, double right, double bottom, double top, double nearVal, double farVal)
{
    return {Call::ortho, left, right, bottom, top, nearVal, farVal};
}

std::vector<Step> repeated(const std::vector<Step> &steps, int times)
{
    std::vector<Step> all;
    for (int i = 0; i < times; ++i)
        all.insert(all.end(), steps.begin(), steps.end());
    return all;
}

std::vector<Step> joined(std::vector<std::vector<Step>> parts)
{
    std::vector<Step> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const std::vector<TransformCase> &transformCases()
{
    static const std::vector<TransformCase> cases = {
        {"RotationsAboutX", {rotate(5, 1, 0, 0), rotate(90, 1, 0, 0), rotate(-37.5, 1, 0, 0), rotate(360, 1, 0, 0)}},
        {"RotationsAboutY", {rotate(5, 0, 1, 0), rotate(180, 0, 1, 0), rotate(-0.001, 0, 1, 0), rotate(725, 0, 1, 0)}},
        {"RotationsAboutZ", {rotate(5, 0, 0, 1), rotate(270, 0, 0, 1), rotate(33.3, 0, 0, 1), rotate(-355, 0, 0, 1)}},
        {"RotationsAboutNegativeAxes", {rotate(30, -1, 0, 0), rotate(45, 0, -2, 0), rotate(60, 0, 0, -0.5)}},
        {"RotationsAboutOddAxes",
         {rotate(30, 1, 1, 1), rotate(-72.5, 1, 2, 3), rotate(123.4, -0.3, 0.7, 0.2), rotate(1, 1e-3, 0, 1e3)}},
        {"RotationsAboutUnnormalisedAxes", {rotate(40, 3, 0, 0), rotate(40, 0, 0.25, 0), rotate(40, 2, 2, 0)}},
        {"ZeroAngleAndAnAxisOfNoLengthChangeNothing", {rotate(20, 1, 0, 0), rotate(0, 1, 2, 3), rotate(45, 0, 0, 0)}},
        {"Scales", {scale(2, 2, 2), scale(0.3, 1.7, -4), scale(1e-3, 1e3, 1), scale(-1, -1, -1)}},
        {"AScaleByZeroFlattens", {rotate(30, 0, 1, 0), scale(0, 1, 1), rotate(30, 1, 0, 0)}},
        {"Translations", {translate(4, 0, 0), translate(0, -3.9, 0), translate(-3, -3, 0), translate(0.1, 1e4, -7.25)}},
        {"TransformsInEveryOrder",
         {translate(1, 2, 3), rotate(50, 0, 1, 0), scale(2, 0.5, 1), rotate(-20, 1, 1, 0), translate(-0.5, 0.5, 10)}},
        {"OrthoBoxes",
         {mode(GL_PROJECTION), ortho(-1, 1, -1, 1, -1, 1), identity, ortho(0, 640, 480, 0, 0.1, 100), identity,
          ortho(2, 3, -7, -6.5, 10, -10), ortho(-1e-3, 1e-3, -1e-3, 1e-3, -1e3, 1e3), mode(GL_MODELVIEW),
          ortho(-5, 5, -5, 5, -10, 10)}},
        {"AFlatOrthoBoxChangesNothing",
         {mode(GL_PROJECTION), ortho(-5, 5, -5, 5, -10, 10), ortho(1, 1, -5, 5, -10, 10), ortho(-5, 5, 2, 2, -10, 10),
          ortho(-5, 5, -5, 5, 3, 3), mode(GL_MODELVIEW)}},
        {"NestedPushesAndPopsOnBothStacks",
         {translate(1, 0, 0), push, rotate(30, 0, 0, 1), push, scale(2, 2, 2), mode(GL_PROJECTION), push,
          ortho(-2, 2, -2, 2, -2, 2), push, identity, pop, mode(GL_MODELVIEW), pop, translate(0, 1, 0), pop,
          mode(GL_PROJECTION), pop, mode(GL_MODELVIEW), rotate(10, 1, 0, 0)}},
        {"APopOfTheLastMatrixChangesNothing",
         {rotate(15, 0, 1, 0), pop, pop, mode(GL_PROJECTION), ortho(-1, 1, -1, 1, -1, 1), pop, mode(GL_MODELVIEW)}},
        {"APushOntoAFullStackChangesNothing",
         joined({repeated({push, rotate(7, 1, 2, 0)}, 40), repeated({pop}, 40), {translate(1, 1, 1)}})},
        {"TheTextureStackTakesCallsAndAModeOfNoStackIsRefused",
         {mode(GL_PROJECTION), mode(GL_TEXTURE), ortho(-3, 3, -3, 3, -3, 3), push, mode(0x1234), translate(1, 1, 1),
          pop, mode(GL_PROJECTION), ortho(-3, 3, -3, 3, -3, 3), mode(0x1234), translate(1, 1, 1), mode(GL_MODELVIEW)}},
    };
    return cases;
}

// The same calls, made on Mesa or on the layer.
struct MatrixCalls {
    void (*matrixMode)(GLenum);
    void (*loadIdentity)();
    void (*pushMatrix)();
    void (*popMatrix)();
    void (*rotatef)(GLfloat, GLfloat, GLfloat, GLfloat);
    void (*translatef)(GLfloat, GLfloat, GLfloat);
    void (*scalef)(GLfloat, GLfloat, GLfloat);
    void (*ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
};

const MatrixCalls mesa{glMatrixMode, glLoadIdentity, glPushMatrix, glPopMatrix,
                       glRotatef,    glTranslatef,   glScalef,     glOrtho};
const MatrixCalls layer{exemploWebMatrixMode, exemploWebLoadIdentity, exemploWebPushMatrix, exemploWebPopMatrix,
                        exemploWebRotatef,    exemploWebTranslatef,   exemploWebScalef,     exemploWebOrtho};

void apply(const MatrixCalls &gl, const Step &s)
{
    const auto f = [](double v) { return static_cast<GLfloat>(v); };
    switch (s.call) {
    case Call::matrixMode:
        gl.matrixMode(static_cast<GLenum>(s.a));
        break;
    case Call::loadIdentity:
        gl.loadIdentity();
        break;
    case Call::push:
        gl.pushMatrix();
        break;
    case Call::pop:
        gl.popMatrix();
        break;
    case Call::rotate:
        gl.rotatef(f(s.a), f(s.b), f(s.c), f(s.d));
        break;
    case Call::translate:
        gl.translatef(f(s.a), f(s.b), f(s.c));
        break;
    case Call::scale:
        gl.scalef(f(s.a), f(s.b), f(s.c));
        break;
    case Call::ortho:
        gl.ortho(s.a, s.b, s.c, s.d, s.e, s.f);
        break;
    }
}

// Float rounding: a few units in the last place of the matrix's largest entry, since every
// entry is a sum of products of that size.
const float ulpsAllowed = 8;

::testing::AssertionResult sameMatrix(const char *which, const GLfloat *byMesa, const GLfloat *byLayer)
{
    float largest = 1;
    for (int i = 0; i < 16; ++i)
        largest = std::max(largest, std::fabs(byMesa[i]));
    const float allowed = ulpsAllowed * FLT_EPSILON * largest;
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(byMesa[i] - byLayer[i]) <= allowed)) {
            return ::testing::AssertionFailure()
                   << which << " (row " << i % 4 << ", column " << i / 4 << "): Mesa " << byMesa[i] << ", the layer "
                   << byLayer[i] << ", allowed " << allowed;
        }
    }
    return ::testing::AssertionSuccess();
}

void PrintTo(const TransformCase &transformCase, std::ostream *out)
{
    *out << transformCase.name;
}

}  // namespace

// Mesa and the layer side by side, each from identities on empty stacks.
class MesaAndLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr);
        ASSERT_NE(context, nullptr) << "OSMesa gave no context";
        ASSERT_TRUE(OSMesaMakeCurrent(context, pixel, GL_UNSIGNED_BYTE, 1, 1));
        // Both start from identities on empty stacks, with the model-view stack current: Mesa's
        // context is new, and the layer is put back as it was at the start.
        resetWebLayer();
    }

    void TearDown() override
    {
        if (context != nullptr)
            OSMesaDestroyContext(context);
    }

    // Makes each call on both and stops at the first whose matrices differ.
    static void expectAgreementAfterEveryCall(const std::vector<Step> &steps)
    {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            apply(mesa, steps[i]);
            apply(layer, steps[i]);
            GLfloat modelView[16], projection[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
            glGetFloatv(GL_PROJECTION_MATRIX, projection);
            SCOPED_TRACE("after call " + std::to_string(i + 1) + " of " + std::to_string(steps.size()));
            ASSERT_TRUE(sameMatrix("model-view", modelView, exemploWebTopMatrix(GL_MODELVIEW)));
            ASSERT_TRUE(sameMatrix("projection", projection, exemploWebTopMatrix(GL_PROJECTION)));
        }
    }

private:
    OSMesaContext context = nullptr;
    std::uint8_t pixel[4] = {};
};

class MatrixTable : public MesaAndLayer, public ::testing::WithParamInterface<TransformCase> {};

TEST_P(MatrixTable, AgreesWithMesaAfterEveryCall)
{
    expectAgreementAfterEveryCall(GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Transforms, MatrixTable, ::testing::ValuesIn(transformCases()),
                         [](const ::testing::TestParamInfo<TransformCase> &tested) {
                             return std::string(tested.param.name);
                         });

// The program's own calls, recorded while its handlers run as GLUT would call them, then
// made again on both. The program leaves the model-view stack current, one matrix deep and
// the identity, after a reshape and after a frame: each frame builds on that.
class ProgramsCalls : public MesaAndLayer {
protected:
    static void recordAndCompare(const std::function<void()> &run)
    {
        recordedMatrixCalls.clear();
        run();
        const std::vector<Step> steps = recordedMatrixCalls;
        ASSERT_FALSE(steps.empty()) << "no matrix call was recorded";

        expectAgreementAfterEveryCall(steps);
        if (HasFatalFailure())
            return;

        GLint matrixMode = 0, depth = 0;
        GLfloat modelView[16];
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        EXPECT_EQ(matrixMode, GL_MODELVIEW);
        EXPECT_EQ(depth, 1);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(modelView[i], identityMatrix.m[i])
                << "model-view at the end, row " << i % 4 << ", column " << i / 4;
    }
};

// Every shape of window the view treats apart, and a side of zero, which makes no call.
TEST_F(ProgramsCalls, ViewsOfWindowsOfEveryShape)
{
    recordAndCompare([] {
        const int sizes[][2] = {{400, 400}, {800, 400}, {400, 800}, {333, 777}, {1, 4000}, {0, 400}, {4000, 1}};
        for (const auto &size : sizes)
            reshape(size[0], size[1]);
    });
}

namespace {

// A frame in a window of that size, with the scene's moving parts where the keys and the
// clock can leave them: the sizes at the limits of + and -, the small cubes' offset after
// 15, 30 and 31 ticks, angles up to a full turn.
struct FrameCase {
    const char *name;
    int width;
    int height;
    float angles[3];
    float cubeSize;
    float smallCubeOffset;
    float smallCubeSpin;
};

void PrintTo(const FrameCase &frameCase, std::ostream *out)
{
    *out << frameCase.name;
}

// clang-format off
const FrameCase frameCases[] = {
    {"FirstFrame",                                    400, 400, {0, 0, 0},       1.0f,        4.0f,       0},
    {"TurnedWithTheSmallCubesOnTheirWayIn",           400, 400, {25, 325, 0},    1.0f,        2.5000014f, 285},
    {"LargestCubesTurnedAboutEveryAxisInAWideWindow", 800, 400, {355, 5, 180},   2.0000002f,  0.9000016f, 205},
    {"SmallestCubesAfterAFullTurnInATallWindow",      400, 800, {360, 90, 270},  0.29999992f, 1.0000017f, 5},
};
// clang-format on

bool makes(const std::vector<Step> &steps, Call call)
{
    return std::any_of(steps.begin(), steps.end(), [call](const Step &step) { return step.call == call; });
}

}  // namespace

class RecordedFrame : public ProgramsCalls, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(RecordedFrame, AgreesWithMesaAfterEveryCall)
{
    const FrameCase &frame = GetParam();
    recordAndCompare([&frame] {
        resetState();
        for (int axis = 0; axis < 3; ++axis)
            sceneState.rotationAngles[axis] = frame.angles[axis];
        sceneState.cubeSize = frame.cubeSize;
        sceneState.smallCubeOffset = frame.smallCubeOffset;
        sceneState.smallCubeSpin = frame.smallCubeSpin;
        reshape(frame.width, frame.height);
        display();
    });
    // A frame that never reached a transform would leave the layer's handling of it unchecked.
    for (Call call : {Call::push, Call::pop, Call::rotate, Call::translate, Call::scale})
        EXPECT_TRUE(makes(recordedMatrixCalls, call)) << "the frame made no call of kind " << static_cast<int>(call);
}

INSTANTIATE_TEST_SUITE_P(Program, RecordedFrame, ::testing::ValuesIn(frameCases),
                         [](const ::testing::TestParamInfo<FrameCase> &tested) {
                             return std::string(tested.param.name);
                         });
