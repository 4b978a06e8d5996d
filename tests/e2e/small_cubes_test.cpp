// The small cubes set going with "p": the position trace on the console, tick by tick,
// and where the cubes stand when stopped.
#include <X11/keysym.h>

#include <cstdio>

#include "exemplo_fixture.h"

// Where the small cubes are after each tick, worked out the way the program does it:
// single-precision values, each sum taken in double precision and rounded back.
class SmallCubesPath {
public:
    // The trace line this tick writes, then the step.
    std::string tick()
    {
        char line[64];
        if (inward_) {
            std::snprintf(line, sizeof line, "%f", static_cast<double>(offset_));
            offset_ = static_cast<float>(static_cast<double>(offset_) - static_cast<double>(step_));
            inward_ = !(offset_ <= innerTurn_);
        } else {
            std::snprintf(line, sizeof line, "###%f", static_cast<double>(offset_));
            offset_ = static_cast<float>(static_cast<double>(step_) + static_cast<double>(offset_));
            inward_ = offset_ >= outerTurn_;
        }
        return line;
    }

    std::vector<std::string> ticks(std::size_t count)
    {
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < count; ++i)
            lines.push_back(tick());
        return lines;
    }

    float offset() const { return offset_; }

private:
    float offset_ = 4.0f;
    bool inward_ = true;
    const float step_ = 0.1f;
    const float innerTurn_ = 1.0f;  // the central cube's default size
    const float outerTurn_ = 4.0f;
};

static const std::size_t ticksPerCycle = 62;

using SmallCubes = ExemploTest;

TEST_F(SmallCubes, OneFullCycleTracesEveryTickExactlyThenStartsOver)
{
    typeAndExpect(XK_p, keyEcho('p'));
    const std::vector<std::string> lines = program_->takeLines(ticksPerCycle + 3, Milliseconds(30000));
    ASSERT_EQ(ticksPerCycle + 3, lines.size());

    SmallCubesPath path;
    EXPECT_EQ(path.ticks(ticksPerCycle + 3), lines);

    // The turning points, as they must read whatever the arithmetic above says.
    EXPECT_EQ("4.000000", lines[0]);
    EXPECT_EQ("3.900000", lines[1]);
    EXPECT_EQ("1.000002", lines[30]);
    EXPECT_EQ("###0.900002", lines[31]);
    EXPECT_EQ("###3.900000", lines[61]);
    EXPECT_EQ("4.000000", lines[62]);
    EXPECT_EQ("3.900000", lines[63]);
    std::size_t outwardLines = 0;
    for (std::size_t i = 0; i < ticksPerCycle; ++i)
        outwardLines += lines[i].rfind("###", 0) == 0;
    EXPECT_EQ(31u, outwardLines);
}

// Starts with one case of the letter, stops with the other after a number of ticks, and
// starts again with the first.
struct PauseCase {
    const char *name;
    std::size_t ticksBeforeStop;
    KeySymbol startKey;
    char startLetter;
    KeySymbol stopKey;
    char stopLetter;
};

class SmallCubesPause : public ExemploTest, public ::testing::WithParamInterface<PauseCase> {
protected:
    // Presses the key and returns the trace lines that came before its echo; the Shift
    // echo of an upper-case letter is taken out.
    std::vector<std::string> typeAndCollectTrace(KeySymbol key, char letter)
    {
        const bool shifted = letter >= 'A' && letter <= 'Z';
        type(key);
        auto before = program_->takeLinesUntil("Carregou na tecla " + std::string(1, letter), eventTimeout);
        EXPECT_TRUE(before) << "no echo for " << letter;
        std::vector<std::string> trace;
        int shiftEchoes = 0;
        for (const std::string &line : before.value_or(std::vector<std::string>{})) {
            if (line + lineEnd() == specialKeyEcho(glutShiftLeft))
                ++shiftEchoes;
            else
                trace.push_back(line);
        }
        EXPECT_EQ(shifted ? 1 : 0, shiftEchoes);
        return trace;
    }
};

TEST_P(SmallCubesPause, StopsWhereTheyAreAndResumeTheSameLeg)
{
    const PauseCase &pause = GetParam();
    SmallCubesPath path;

    EXPECT_EQ(std::vector<std::string>{}, typeAndCollectTrace(pause.startKey, pause.startLetter));
    EXPECT_EQ(path.ticks(pause.ticksBeforeStop), program_->takeLines(pause.ticksBeforeStop, eventTimeout));

    // Ticks may still come between our last read and the key reaching the program.
    const std::vector<std::string> late = typeAndCollectTrace(pause.stopKey, pause.stopLetter);
    EXPECT_EQ(path.ticks(late.size()), late);
    expectNoFurtherOutput();

    // The small X cube stands still at the last traced step, spinning or not: the rows
    // just below the axis are covered by it whatever its turn.
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty()) << "the small cubes kept moving";
    const ViewMap v = view();
    const double offset = path.offset();
    const int belowAxis = v.row(-0.1);
    EXPECT_FALSE(isNear(still.at(v.column(offset), belowAxis), colour::black))
        << "no small X cube at offset " << offset;
    EXPECT_TRUE(isNear(still.at(v.column(offset + 0.5), belowAxis), colour::black));
    EXPECT_TRUE(isNear(still.at(v.column(offset - 0.5), belowAxis), colour::black));

    EXPECT_EQ(std::vector<std::string>{}, typeAndCollectTrace(pause.startKey, pause.startLetter));
    EXPECT_EQ(path.ticks(5), program_->takeLines(5, eventTimeout));
}

INSTANTIATE_TEST_SUITE_P(Legs, SmallCubesPause,
                         ::testing::Values(PauseCase{"OnTheWayIn", 10, XK_p, 'p', XK_P, 'P'},
                                           PauseCase{"OnTheWayOut", 40, XK_P, 'P', XK_p, 'p'}),
                         [](const ::testing::TestParamInfo<PauseCase> &tested) { return tested.param.name; });
