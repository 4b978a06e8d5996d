// The stored event sequences replayed in every build, and the checks that make the
// fuzzer's verdicts mean something: the decoding, and rules that do catch a bad scene.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console_capture.h"
#include "event_sequence.h"
#include "scene/scene_state.h"

namespace {

// Reads the file whole in binary mode; an istreambuf_iterator copies every byte, whitespace
// included, and a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The directory's iteration order is unspecified, so the paths are sorted to make each run replay
// the files in the same order.
std::vector<std::filesystem::path> corpusFiles()
{
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(EXEMPLO_FUZZ_CORPUS)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every sequence the fuzzer was seeded with, and every one it ever broke a rule with.
TEST(StoredEventSequences, KeepEveryRuleAfterEveryEvent)
{
    const std::vector<std::filesystem::path> files = corpusFiles();
    // Fewer than five files is taken as a missing corpus rather than a small one.
    ASSERT_GE(files.size(), 5u) << "the corpus at " << EXEMPLO_FUZZ_CORPUS << " is missing";
    for (const std::filesystem::path &file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::uint8_t> bytes = bytesOf(file);
        const std::vector<Event> events = decodeEvents(bytes.data(), bytes.size());
        // A file that decodes to nothing would play no events and pass without proving anything.
        EXPECT_FALSE(events.empty());
        // Keeps the handlers' console lines, which playEvents sends to standard output, out of the
        // test's own output.
        ConsoleCapture console;
        const auto broken = playEvents(events);
        // GoogleTest builds the streamed message only when the expectation fails, so `broken` is
        // dereferenced only when it holds a rule.
        EXPECT_FALSE(broken) << "event " << broken->eventIndex << " (" << broken->event << ") broke: " << broken->rule;
    }
}

struct DecodingCase {
    const char *name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> events;
};

TEST(EventDecoding, ReadsEachKindWithItsOperands)
{
    // Traced, the mouse case reads kind byte 2 and then four little-endian ints: 02 00 00 00 is 2,
    // 01 00 00 00 is 1, 10 00 00 00 is 16, 00 00 00 80 is -2147483648. In the cut-short case, kind
    // 1 needs four bytes but only two remain, so decoding stops.
    const std::vector<DecodingCase> cases = {
        {"a key, any byte", {0, '+', 5, 0xFF}, {"key 43", "key 255"}},
        {"special keys, negative and huge",
         {1, 0xFF, 0xFF, 0xFF, 0xFF, 6, 0xFF, 0xFF, 0xFF, 0x7F},
         {"special -1", "special 2147483647"}},
        {"a mouse event", {2, 2, 0, 0, 0, 1, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0x80}, {"mouse 2 1 16 -2147483648"}},
        {"ticks", {3, 0, 8, 255}, {"ticks 0", "ticks 255"}},
        {"reshapes", {4, 0, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF}, {"reshape 0 -5"}},
        {"ESC ends the sequence", {0, 'a', 0, 27, 0, 'b'}, {"key 97"}},
        {"an event cut short is dropped", {0, 'a', 1, 1, 2}, {"key 97"}},
    };
    for (const DecodingCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> described;
        for (const Event &event : decodeEvents(c.bytes.data(), c.bytes.size()))
            described.push_back(describe(event));
        EXPECT_EQ(c.events, described);
    }
}

struct BadSceneCase {
    const char *rule;
    void (*spoil)();
};

// A check that never fails proves nothing: each rule must notice the scene it forbids.
TEST(SceneRules, EachCatchesTheSceneItForbids)
{
    // Each spoil breaks exactly one rule. A size of 1.05 lies inside the limits but is not whole
    // tenths, and an offset of 0.1 lies below 0.3 minus a step of 0.1.
    const std::vector<BadSceneCase> cases = {
        {"rotationAxis is 0, 1 or 2", [] { sceneState.rotationAxis = 3; }},
        {"every rotation angle lies in [0, 360]", [] { sceneState.rotationAngles[1] = 360.5f; }},
        {"the small cubes' spin lies in [0, 360)", [] { sceneState.smallCubeSpin = 360.0f; }},
        {"cubeSize is one that \"+\" and \"-\" reach", [] { sceneState.cubeSize = 2.1f; }},
        {"cubeSize is one that \"+\" and \"-\" reach", [] { sceneState.cubeSize = 1.05f; }},
        {"the small cubes stay within one step of where they turn", [] { sceneState.smallCubeOffset = 4.2f; }},
        {"the small cubes stay within one step of where they turn", [] { sceneState.smallCubeOffset = 0.1f; }},
        {"timerInterval, angleStep and offsetStep keep their values", [] { sceneState.timerInterval = 0; }},
    };
    for (const BadSceneCase &c : cases) {
        SCOPED_TRACE(c.rule);
        resetState();
        EXPECT_EQ(std::vector<std::string>{}, brokenSceneRules());
        c.spoil();
        // The list must hold this rule alone, so a spoil that also tripped another rule would
        // fail.
        EXPECT_EQ(std::vector<std::string>{c.rule}, brokenSceneRules());
    }
}

}  // namespace
