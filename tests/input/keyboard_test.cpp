// The key handlers: what each key changes, which ask for a redraw, and the exact echo.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/console_platform.h"
#include "console_capture.h"
#include "controls_table.h"
#include "input/keyboard.h"
#include "recording_glut.h"
#include "scene_expectations.h"
#include "scene/scene_state.h"

namespace {

class KeyHandlers : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetState();
        forgetRecordedCalls();
    }

    static std::string press(unsigned char key)
    {
        ConsoleCapture console;
        keyboard(key, 123, 45);
        return console.text();
    }

    static std::string pressSpecial(int key)
    {
        ConsoleCapture console;
        specialKey(key, 123, 45);
        return console.text();
    }

    // A scene far from the defaults, so that a reset shows in every field.
    static void disturbScene()
    {
        sceneState.smallCubesMoving = true;
        sceneState.rotating = true;
        sceneState.rotationAngles[0] = 15.0f;
        sceneState.rotationAngles[1] = 30.0f;
        sceneState.rotationAngles[2] = 45.0f;
        sceneState.rotationAxis = 2;
        sceneState.cubeSize = 1.5f;
        sceneState.smallCubesInward = false;
        sceneState.smallCubeOffset = 2.5f;
        sceneState.smallCubeSpin = 100.0f;
    }
};

// The keys of the controls' table (docs/controls.md) of one kind: bytes or special keys.
std::vector<int> tableKeys(ControlEvent::Kind kind)
{
    std::vector<int> codes;
    for (const Control &control : readControlsTable()) {
        for (const ControlEvent &event : control.events) {
            if (event.kind == kind)
                codes.push_back(event.code);
        }
    }
    return codes;
}

template <typename T>
bool isAmong(const T &value, const std::vector<T> &values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

struct PlainKeyCase {
    unsigned char key;
    std::string echo;
};

// Keys without a meaning of their own: echoed with their byte unchanged, nothing else.
TEST_F(KeyHandlers, KeysWithoutAMeaningAreEchoedAndChangeNothing)
{
    // clang-format off
    const std::vector<PlainKeyCase> cases = {
        {'a', "Carregou na tecla a\n"},
        {'Z', "Carregou na tecla Z\n"},
        {'7', "Carregou na tecla 7\n"},
        {' ', "Carregou na tecla  \n"},
        {'\t', "Carregou na tecla \t\n"},
        {'\r', "Carregou na tecla \r\n"},
        {8, "Carregou na tecla \b\n"},
        {127, "Carregou na tecla \x7f\n"},
        {1, "Carregou na tecla \x01\n"},
        {0, std::string("Carregou na tecla \0\n", 20)},
        {0xE7, "Carregou na tecla \xE7\n"},
    };
    // clang-format on
    for (const PlainKeyCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        resetState();
        forgetRecordedCalls();

        EXPECT_EQ(press(c.key), c.echo);
        EXPECT_TRUE(recorded.calls.empty());
        expectDefaultScene();
    }
}

// Every byte that is none of the controls' table's keys, from a scene far from the defaults:
// its echo is the byte as it came, and nothing else happens.
TEST_F(KeyHandlers, EveryOtherByteIsEchoedAndChangesNothing)
{
    const std::vector<int> programsKeys = tableKeys(ControlEvent::Kind::key);
    for (int byte = 0; byte <= 0xFF; ++byte) {
        const auto key = static_cast<unsigned char>(byte);
        if (isAmong(byte, programsKeys))
            continue;
        SCOPED_TRACE(byte);
        disturbScene();
        const SceneState before = sceneState;
        forgetRecordedCalls();

        EXPECT_EQ(press(key), std::string("Carregou na tecla ") + static_cast<char>(key) + "\n");
        EXPECT_TRUE(recorded.calls.empty());
        EXPECT_EQ(sceneState, before);
    }
}

// The echo is written as the help is, in the console's own character set: on a UTF-8 console
// a letter beyond ASCII is its two bytes there, and ASCII and control bytes are unchanged.
TEST_F(KeyHandlers, TheEchoIsInTheConsolesCharacterSet)
{
    // The console's bytes as kept come back after the test, and LC_ALL as it was.
    struct Utf8Console {
        const bool lcAllWasSet = std::getenv("LC_ALL") != nullptr;
        const std::string lcAllWas = lcAllWasSet ? std::getenv("LC_ALL") : "";

        Utf8Console()
        {
            setenv("LC_ALL", "C.UTF-8", 1);
            chooseConsoleEncoding();
        }
        ~Utf8Console()
        {
            setenv("LC_ALL", "C", 1);
            chooseConsoleEncoding();
            if (!lcAllWasSet)
                unsetenv("LC_ALL");
            else
                setenv("LC_ALL", lcAllWas.c_str(), 1);
        }
        Utf8Console(const Utf8Console &) = delete;
        Utf8Console &operator=(const Utf8Console &) = delete;
    } console;
    const std::vector<PlainKeyCase> cases = {
        {0xE7, "Carregou na tecla \xC3\xA7\n"},
        {0xE9, "Carregou na tecla \xC3\xA9\n"},
        {'a', "Carregou na tecla a\n"},
        {127, "Carregou na tecla \x7f\n"},
    };
    for (const PlainKeyCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        EXPECT_EQ(press(c.key), c.echo);
    }
}

// "+" and "-" step the size in double and store it as float, which is where the limits bite:
// the last step that counts goes just past them, and the next one changes nothing.
TEST_F(KeyHandlers, PlusAndMinusStopJustPastTheirLimits)
{
    struct SizeCase {
        unsigned char key;
        int stepsThatCount;
        float sizeAtTheLimit;
    };
    const std::vector<SizeCase> cases = {
        {'+', 10, 2.0000002f},
        {'-', 7, 0.29999992f},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.key);
        resetState();
        forgetRecordedCalls();
        const std::string echo = std::string("Carregou na tecla ") + static_cast<char>(c.key) + "\n";

        for (int i = 0; i < c.stepsThatCount; ++i)
            EXPECT_EQ(press(c.key), echo);
        EXPECT_EQ(sceneState.cubeSize, c.sizeAtTheLimit);
        EXPECT_EQ(recorded.redisplays, c.stepsThatCount);

        EXPECT_EQ(press(c.key), echo);
        EXPECT_EQ(sceneState.cubeSize, c.sizeAtTheLimit);
        EXPECT_EQ(recorded.redisplays, c.stepsThatCount);
    }
}

TEST_F(KeyHandlers, HelpComesBeforeTheEchoInEitherCase)
{
    std::string help;
    {
        ConsoleCapture console;
        printHelp();
        help = console.text();
    }
    for (const char key : {'h', 'H'}) {
        EXPECT_EQ(press(static_cast<unsigned char>(key)), help + "Carregou na tecla " + key + "\n");
    }
    EXPECT_TRUE(recorded.calls.empty());
}

// The help against the controls' table: each row's keys named in the help's column of keys
// (the text before " - ", keys split at commas), its mouse buttons in the help's line on them.
TEST_F(KeyHandlers, TheHelpNamesEveryControlOfTheTable)
{
    const std::string help = press('h');
    std::vector<std::string> helpKeys;
    bool helpSaysTheMouse = false;
    for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = help.substr(start, end - start);
        helpSaysTheMouse = helpSaysTheMouse || line.rfind("teclas do rato", 0) == 0;
        const std::size_t dash = line.find(" - ");
        for (std::size_t key = 0, comma; dash != std::string::npos && key < dash; key = comma + 1) {
            comma = std::min(line.find(',', key), dash);
            std::string word = line.substr(key, comma - key);
            word.erase(word.find_last_not_of(' ') + 1);
            helpKeys.push_back(word);
        }
    }
    for (const Control &control : readControlsTable()) {
        SCOPED_TRACE(control.name);
        bool named = false;
        for (std::size_t start = 0, comma = 0; comma != std::string::npos; start = comma + 1) {
            comma = control.name.find(',', start);
            std::string word = control.name.substr(start, comma == std::string::npos ? comma : comma - start);
            word.erase(0, word.find_first_not_of(" `"));
            word.erase(word.find_last_not_of(" `") + 1);
            named = named || isAmong(word, helpKeys) ||
                    (helpSaysTheMouse && word.find("mouse button") != std::string::npos);
        }
        EXPECT_TRUE(named) << "the help names none of this control's keys or buttons";
    }
}

TEST_F(KeyHandlers, ResetKeysRestoreTheDefaultsAndRedraw)
{
    struct ResetCase {
        const char *name;
        bool special;
        int key;
        std::string echo;
    };
    const std::vector<ResetCase> cases = {
        {"i", false, 'i', "Carregou na tecla i\n"},
        {"I", false, 'I', "Carregou na tecla I\n"},
        {"F1", true, GLUT_KEY_F1, "Carregou na tecla especial 1\n"},
    };
    for (const ResetCase &c : cases) {
        SCOPED_TRACE(c.name);
        disturbScene();
        forgetRecordedCalls();

        const std::string echo = c.special ? pressSpecial(c.key) : press(static_cast<unsigned char>(c.key));

        EXPECT_EQ(echo, c.echo);
        expectDefaultScene();
        EXPECT_EQ(recorded.calls, std::vector<std::string>{"glutPostRedisplay()"});
    }
}

TEST_F(KeyHandlers, PTogglesTheSmallCubesWithoutARedrawOrAnyOtherChange)
{
    disturbScene();
    sceneState.smallCubesMoving = false;

    EXPECT_EQ(press('p'), "Carregou na tecla p\n");
    EXPECT_TRUE(sceneState.smallCubesMoving);
    EXPECT_EQ(press('P'), "Carregou na tecla P\n");
    EXPECT_FALSE(sceneState.smallCubesMoving);

    EXPECT_FALSE(sceneState.smallCubesInward);
    EXPECT_EQ(sceneState.smallCubeOffset, 2.5f);
    EXPECT_TRUE(recorded.calls.empty());
}

TEST_F(KeyHandlers, FunctionKeysSetThePolygonModeWhichAResetKeeps)
{
    struct ModeCase {
        int key;
        std::string mode;
    };
    const std::vector<ModeCase> cases = {
        {GLUT_KEY_F3, "GL_LINE"},
        {GLUT_KEY_F4, "GL_POINT"},
        {GLUT_KEY_F2, "GL_FILL"},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.mode);
        forgetRecordedCalls();

        EXPECT_EQ(pressSpecial(c.key), "Carregou na tecla especial " + std::to_string(c.key) + "\n");
        EXPECT_EQ(recorded.calls, (std::vector<std::string>{"glPolygonMode(GL_FRONT_AND_BACK, " + c.mode + ")",
                                                            "glutPostRedisplay()"}));
    }

    forgetRecordedCalls();
    pressSpecial(GLUT_KEY_F1);
    press('i');
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{"glutPostRedisplay()", "glutPostRedisplay()"}));
}

TEST_F(KeyHandlers, OtherSpecialKeysAreEchoedWithTheirCodesAndChangeNothing)
{
    // clang-format off
    const std::vector<int> keys = {
        GLUT_KEY_F5,   GLUT_KEY_F6, GLUT_KEY_F7,  GLUT_KEY_F8,       GLUT_KEY_F9,         GLUT_KEY_F10,
        GLUT_KEY_F11,  GLUT_KEY_F12, GLUT_KEY_LEFT, GLUT_KEY_UP,     GLUT_KEY_RIGHT,      GLUT_KEY_DOWN,
        GLUT_KEY_PAGE_UP, GLUT_KEY_HOME, GLUT_KEY_INSERT, 112 /* left Shift */, 117 /* right Alt */, -1, 100000,
    };
    // clang-format on
    disturbScene();
    const SceneState before = sceneState;
    for (int key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(pressSpecial(key), "Carregou na tecla especial " + std::to_string(key) + "\n");
    }
    EXPECT_TRUE(recorded.calls.empty());
    EXPECT_EQ(before, sceneState);
}

// Every special key outside the controls' table, GLUT's codes and well beyond, is echoed and
// changes nothing; every key of the table does more than echo: it changes the scene, calls
// GLUT or GL, or writes more. ESC, which ends the program, has a test of its own.
TEST_F(KeyHandlers, EveryKeyOfTheControlsTableActsAndEveryOtherSpecialKeyOnlyEchoes)
{
    const std::vector<int> specialKeys = tableKeys(ControlEvent::Kind::special);
    for (int key = -1; key <= 300; ++key) {
        SCOPED_TRACE("special key " + std::to_string(key));
        disturbScene();
        const SceneState before = sceneState;
        forgetRecordedCalls();
        const std::string written = pressSpecial(key);
        const std::string echo = "Carregou na tecla especial " + std::to_string(key) + "\n";
        const bool acted = sceneState != before || !recorded.calls.empty() || written != echo;
        EXPECT_EQ(isAmong(key, specialKeys), acted)
            << (acted ? "it acts, and the table lacks it" : "the table's key does nothing");
        EXPECT_EQ(written.substr(written.size() - std::min(written.size(), echo.size())), echo);
    }
    for (int byte : tableKeys(ControlEvent::Kind::key)) {
        if (byte == 27)
            continue;
        SCOPED_TRACE("key " + std::to_string(byte));
        disturbScene();
        const SceneState before = sceneState;
        forgetRecordedCalls();
        const std::string written = press(static_cast<unsigned char>(byte));
        const std::string echo = std::string("Carregou na tecla ") + static_cast<char>(byte) + "\n";
        EXPECT_TRUE(sceneState != before || !recorded.calls.empty() || written != echo)
            << "the table's key does nothing";
    }
}

TEST(KeyHandlersDeathTest, EscapeEndsWithStatus1AndWritesNothing)
{
    const std::string path = ::testing::TempDir() + "escape-console.txt";
    EXPECT_EXIT(
        {
            std::freopen(path.c_str(), "w", stdout);
            configureConsole();
            keyboard(27, 10, 10);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(readFile(path), "");
}

}  // namespace
