// Decoding bytes into GLUT events, playing them into the handlers, and the scene's rules
// that must hold after every one of them, whatever the order and the values.
#include "event_sequence.h"

#include <cmath>
#include <cstring>

#include "input/keyboard.h"
#include "input/mouse.h"
#include "recording_glut.h"
#include "render/projection.h"
#include "scene/animation.h"
#include "scene/scene_state.h"

static const std::uint8_t escapeKey = 27;

// ---- decoding ----

namespace {

class ByteReader {
public:
    ByteReader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}

    bool atEnd() const { return position_ >= size_; }
    bool has(std::size_t count) const { return size_ - position_ >= count; }

    std::uint8_t byte() { return data_[position_++]; }

    int integer()
    {
        std::uint32_t bits = 0;
        for (int shift = 0; shift < 32; shift += 8)
            bits |= static_cast<std::uint32_t>(byte()) << shift;
        std::int32_t value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

struct KindLayout {
    EventKind kind;
    int byteOperands;
    int intOperands;
};

// In the order of the kind byte's value modulo 5.
const KindLayout layouts[] = {
    // clang-format off
    {EventKind::key, 1, 0},
    {EventKind::special, 0, 1},
    {EventKind::mouse, 0, 4},
    {EventKind::ticks, 1, 0},
    {EventKind::reshape, 0, 2},
    // clang-format on
};

}  // namespace

std::vector<Event> decodeEvents(const std::uint8_t *data, std::size_t size)
{
    std::vector<Event> events;
    ByteReader reader(data, size);
    while (!reader.atEnd()) {
        const KindLayout &layout = layouts[reader.byte() % 5];
        if (!reader.has(static_cast<std::size_t>(layout.byteOperands + 4 * layout.intOperands)))
            break;
        Event event{layout.kind};
        for (int i = 0; i < layout.byteOperands; ++i)
            event.operands[i] = reader.byte();
        for (int i = 0; i < layout.intOperands; ++i)
            event.operands[i] = reader.integer();
        if (event.kind == EventKind::key && event.operands[0] == escapeKey)
            break;
        events.push_back(event);
    }
    return events;
}

std::string describe(const Event &event)
{
    const auto &[kind, byteOperands, intOperands] = layouts[static_cast<int>(event.kind)];
    static const char *const names[] = {"key", "special", "mouse", "ticks", "reshape"};
    std::string text = names[static_cast<int>(kind)];
    for (int i = 0; i < byteOperands + intOperands; ++i)
        text += " " + std::to_string(event.operands[i]);
    return text;
}

// ---- the rules ----

// The sizes that "+" and "-" stop at, going from 1.0 in steps of 0.1 computed in double
// and stored as float; no order of presses reaches any other size.
static const float smallestCubeSize = 0.29999992f;
static const float largestCubeSize = 2.0000002f;
static const float outerTurningPoint = 4.0f;

static bool within(float value, float lowest, float highest)
{
    return value >= lowest && value <= highest;  // false for NaN as well
}

// Every size is 1.0 plus or minus whole steps of 0.1, give or take float rounding.
static bool isWholeTenths(float size)
{
    const double tenths = static_cast<double>(size) * 10.0;
    return std::fabs(tenths - std::round(tenths)) < 1e-5;
}

static bool axisIsKnown()
{
    return sceneState.rotationAxis >= 0 && sceneState.rotationAxis <= 2;
}

static bool anglesAreWithinATurn()
{
    for (float angle : sceneState.rotationAngles) {
        if (!within(angle, 0.0f, 360.0f))
            return false;
    }
    return true;
}

static bool spinIsBelowATurn()
{
    return sceneState.smallCubeSpin >= 0.0f && sceneState.smallCubeSpin < 360.0f;
}

static bool sizeIsOneThatPlusAndMinusReach()
{
    return within(sceneState.cubeSize, smallestCubeSize, largestCubeSize) && isWholeTenths(sceneState.cubeSize);
}

// Inward, a step is taken only from beyond the size the last step was checked against;
// outward, only from short of 4.0. So the cubes go one step past either at most.
static bool smallCubesAreWithinAStepOfTheirTurns()
{
    return within(sceneState.smallCubeOffset, smallestCubeSize - sceneState.offsetStep,
                  outerTurningPoint + sceneState.offsetStep);
}

// Only a reset writes these, always with the same values.
static bool stepsAndIntervalAreUnchanged()
{
    return sceneState.timerInterval == 50 && sceneState.angleStep == 5.0f && sceneState.offsetStep == 0.1f;
}

struct SceneRule {
    const char *name;
    bool (*holds)();
};

static const SceneRule sceneRules[] = {
    {"rotationAxis is 0, 1 or 2", axisIsKnown},
    {"every rotation angle lies in [0, 360]", anglesAreWithinATurn},
    {"the small cubes' spin lies in [0, 360)", spinIsBelowATurn},
    {"cubeSize is one that \"+\" and \"-\" reach", sizeIsOneThatPlusAndMinusReach},
    {"the small cubes stay within one step of where they turn", smallCubesAreWithinAStepOfTheirTurns},
    {"timerInterval, angleStep and offsetStep keep their values", stepsAndIntervalAreUnchanged},
};

std::vector<std::string> brokenSceneRules()
{
    std::vector<std::string> broken;
    for (const SceneRule &rule : sceneRules) {
        if (!rule.holds())
            broken.emplace_back(rule.name);
    }
    return broken;
}

// ---- what each kind of event may do besides ----

// The mouse changes only the rotation switch and axis, and asks for no redraw.
static std::optional<std::string> checkMouse(const SceneState &before)
{
    SceneState expected = before;
    expected.rotating = sceneState.rotating;
    expected.rotationAxis = sceneState.rotationAxis;
    if (expected != sceneState)
        return "the mouse changes nothing but the rotation switch and axis";
    if (!recorded.calls.empty())
        return "the mouse makes no GL or GLUT call";
    return std::nullopt;
}

// Whatever moves, a tick re-arms itself first with the same interval and always redraws.
static std::optional<std::string> checkTick()
{
    static const std::vector<std::string> expected = {"glutTimerFunc(50, timerTick, 0)", "glutPostRedisplay()"};
    if (recorded.calls != expected)
        return "a tick re-arms the timer first and asks for one redraw";
    return std::nullopt;
}

static bool isFinite(const OrthoVolume &v)
{
    for (double bound : {v.left, v.right, v.bottom, v.top, v.nearZ, v.farZ}) {
        if (!std::isfinite(bound))
            return false;
    }
    return true;
}

// A window with area gets a finite view that holds the square -5..5 and keeps the
// scene's proportions; one without area keeps the view it had. Neither touches the scene.
static std::optional<std::string> checkReshape(const SceneState &before, int width, int height)
{
    if (before != sceneState)
        return "a reshape leaves the scene alone";
    if (width <= 0 || height <= 0) {
        if (!recorded.calls.empty())
            return "a window without area keeps the view it had";
        return std::nullopt;
    }
    if (recorded.orthoVolumes.size() != 1)
        return "a reshape sets one orthographic projection";
    const OrthoVolume &v = recorded.orthoVolumes.front();
    if (!isFinite(v))
        return "the projection is finite";
    if (!(v.left <= -5 && v.right >= 5 && v.bottom <= -5 && v.top >= 5 && v.nearZ == -10 && v.farZ == 10))
        return "the view holds -5..5 across and -10..10 deep";
    const double viewAspect = (v.right - v.left) / (v.top - v.bottom);
    const double windowAspect = static_cast<double>(width) / height;
    if (std::fabs(viewAspect / windowAspect - 1.0) > 1e-9)
        return "the view has the window's proportions";
    const std::vector<std::string> &calls = recorded.calls;
    const std::string wholeWindow = "glViewport(0, 0, " + std::to_string(width) + ", " + std::to_string(height) + ")";
    if (calls.size() != 6 || calls[0] != wholeWindow || calls[4] != "glMatrixMode(GL_MODELVIEW)" ||
        calls[5] != "glLoadIdentity()")
        return "the viewport is the whole window and the model-view matrix is left as the identity";
    return std::nullopt;
}

// ---- playing ----

static std::optional<std::string> firstBrokenSceneRule()
{
    const std::vector<std::string> broken = brokenSceneRules();
    if (broken.empty())
        return std::nullopt;
    return broken.front();
}

// Plays one event (one tick of a run of ticks) and returns the first rule it broke.
static std::optional<std::string> playOne(const Event &event)
{
    const SceneState before = sceneState;
    forgetRecordedCalls();
    std::optional<std::string> broken;
    const int *operand = event.operands;
    switch (event.kind) {
    case EventKind::key:
        keyboard(static_cast<unsigned char>(operand[0]), 0, 0);
        break;
    case EventKind::special:
        specialKey(operand[0], 0, 0);
        break;
    case EventKind::mouse:
        mouse(operand[0], operand[1], operand[2], operand[3]);
        broken = checkMouse(before);
        break;
    case EventKind::ticks:
        timerTick(0);
        broken = checkTick();
        break;
    case EventKind::reshape:
        reshape(operand[0], operand[1]);
        broken = checkReshape(before, operand[0], operand[1]);
        break;
    }
    return broken ? broken : firstBrokenSceneRule();
}

std::optional<BrokenRule> playEvents(const std::vector<Event> &events)
{
    resetState();
    for (std::size_t index = 0; index < events.size(); ++index) {
        const Event &event = events[index];
        const int repeats = event.kind == EventKind::ticks ? event.operands[0] + 1 : 1;
        for (int repeat = 0; repeat < repeats; ++repeat) {
            if (std::optional<std::string> rule = playOne(event))
                return BrokenRule{index, describe(event), *rule};
        }
    }
    return std::nullopt;
}
