// Every kind of key a person can press is echoed on the console exactly; the modifier
// keys themselves arrive as GLUT special keys before the key they modify.
#include <X11/keysym.h>

#include "exemplo_fixture.h"

struct KeyPress {
    std::string name;
    KeySymbol key;
    std::vector<KeySymbol> held;
    std::string output;
};

struct KeyGroup {
    const char *name;
    std::vector<KeyPress> presses;
};

// "p" and "P" are left to the small cubes' tests: they set the trace going, whose lines
// would mix with the echoes here.
static bool startsTheSmallCubes(char letter)
{
    return letter == 'p' || letter == 'P';
}

static std::string outputOfLetter(char letter)
{
    const bool printsHelp = letter == 'h' || letter == 'H';
    return (printsHelp ? helpAsWritten(true) : std::string()) + keyEcho(letter);
}

static KeyGroup lowerCaseLetters()
{
    KeyGroup group{"LowerCaseLetters", {}};
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (!startsTheSmallCubes(letter))
            group.presses.push_back({std::string(1, letter), XK_a + static_cast<KeySymbol>(letter - 'a'), {},
                                     outputOfLetter(letter)});
    }
    return group;
}

static KeyGroup upperCaseLetters()
{
    KeyGroup group{"UpperCaseLetters", {}};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (!startsTheSmallCubes(letter))
            group.presses.push_back({std::string(1, letter), XK_A + static_cast<KeySymbol>(letter - 'A'), {},
                                     specialKeyEcho(glutShiftLeft) + outputOfLetter(letter)});
    }
    return group;
}

static KeyGroup digits()
{
    KeyGroup group{"Digits", {}};
    for (char digit = '0'; digit <= '9'; ++digit)
        group.presses.push_back({std::string(1, digit), XK_0 + static_cast<KeySymbol>(digit - '0'), {}, keyEcho(digit)});
    return group;
}

static KeyGroup symbols()
{
    const std::string shift = specialKeyEcho(glutShiftLeft);
    return {"Symbols",
            {
                {"plus", XK_plus, {}, shift + keyEcho('+')},
                {"minus", XK_minus, {}, keyEcho('-')},
                {"equal", XK_equal, {}, keyEcho('=')},
                {"asterisk", XK_asterisk, {}, shift + keyEcho('*')},
                {"period", XK_period, {}, keyEcho('.')},
                {"comma", XK_comma, {}, keyEcho(',')},
                {"slash", XK_slash, {}, keyEcho('/')},
                {"space", XK_space, {}, keyEcho(' ')},
            }};
}

static KeyGroup controlCharacters()
{
    const std::string control = specialKeyEcho(glutControlLeft);
    return {"ControlCharacters",
            {
                {"Ctrl+A", XK_a, {XK_Control_L}, control + keyEcho('\x01')},
                {"Ctrl+C", XK_c, {XK_Control_L}, control + keyEcho('\x03')},
                {"Ctrl+Z", XK_z, {XK_Control_L}, control + keyEcho('\x1a')},
                {"Tab", XK_Tab, {}, keyEcho('\t')},
                {"Return", XK_Return, {}, keyEcho('\r')},
                {"BackSpace", XK_BackSpace, {}, keyEcho('\b')},
                {"Delete", XK_Delete, {}, keyEcho('\x7f')},
            }};
}

static KeyGroup functionKeys()
{
    KeyGroup group{"FunctionKeys", {}};
    for (int number = 1; number <= 12; ++number)
        group.presses.push_back(
            {"F" + std::to_string(number), XK_F1 + static_cast<KeySymbol>(number - 1), {}, specialKeyEcho(number)});
    return group;
}

static KeyGroup navigationKeys()
{
    return {"NavigationKeys",
            {
                {"Left", XK_Left, {}, specialKeyEcho(100)},
                {"Up", XK_Up, {}, specialKeyEcho(101)},
                {"Right", XK_Right, {}, specialKeyEcho(102)},
                {"Down", XK_Down, {}, specialKeyEcho(103)},
                {"Page_Up", XK_Page_Up, {}, specialKeyEcho(104)},
                {"Page_Down", XK_Page_Down, {}, specialKeyEcho(105)},
                {"Home", XK_Home, {}, specialKeyEcho(106)},
                {"End", XK_End, {}, specialKeyEcho(107)},
                {"Insert", XK_Insert, {}, specialKeyEcho(108)},
            }};
}

static KeyGroup modifierKeys()
{
    return {"ModifierKeys",
            {
                {"Shift_L", XK_Shift_L, {}, specialKeyEcho(112)},
                {"Shift_R", XK_Shift_R, {}, specialKeyEcho(113)},
                {"Control_L", XK_Control_L, {}, specialKeyEcho(114)},
                {"Control_R", XK_Control_R, {}, specialKeyEcho(115)},
                {"Alt_L", XK_Alt_L, {}, specialKeyEcho(116)},
            }};
}

class KeyEcho : public ExemploTest, public ::testing::WithParamInterface<KeyGroup> {};

TEST_P(KeyEcho, EachKeyIsEchoedExactlyAndNothingElseIsWritten)
{
    for (const KeyPress &press : GetParam().presses) {
        SCOPED_TRACE("key " + press.name);
        typeAndExpect(press.key, press.output, press.held);
    }
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyEcho,
                         ::testing::Values(lowerCaseLetters(), upperCaseLetters(), digits(), symbols(),
                                           controlCharacters(), functionKeys(), navigationKeys(), modifierKeys()),
                         [](const ::testing::TestParamInfo<KeyGroup> &info) { return info.param.name; });
