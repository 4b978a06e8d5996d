// Every kind of key a person can press is echoed on the console exactly; the modifier
// keys themselves arrive as GLUT special keys before the key they modify. Letters beyond
// ASCII are echoed as the console shows them, in every locale.
#include <X11/keysym.h>

#include <sys/wait.h>

#include <cctype>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "case_tables.h"
#include "exemplo_fixture.h"

struct KeyPress {
    std::string name;
    KeySymbol key;
    std::vector<KeySymbol> held;
    std::string output;
};

struct KeyGroup {
    std::string name;
    std::vector<KeyPress> presses;
};

// The cases are those of tests/data/key_echo.txt, which the browser's suite reads too.

static std::string outputOfToken(const std::string &token)
{
    if (token == "help")
        return helpAsWritten(true);
    if (token.rfind("special:", 0) == 0)
        return specialKeyEcho(std::stoi(token.substr(8)));
    const std::string character = token.rfind("key:", 0) == 0 ? token.substr(4) : "";
    if (character.size() == 1)
        return keyEcho(character[0]);
    if (character.size() == 4 && character.rfind("\\x", 0) == 0)
        return keyEcho(static_cast<char>(std::stoi(character.substr(2), nullptr, 16)));
    throw std::runtime_error("key_echo.txt: no such output as " + token);
}

static std::vector<KeyGroup> keyGroups()
{
    std::vector<KeyGroup> groups;
    for (const TableRow &row : readCaseTable("key_echo.txt")) {
        if (row.size() < 5)
            throw std::runtime_error("key_echo.txt: a key must read GROUP NAME KEY HELD OUTPUT..., not: " + row[0]);
        if (groups.empty() || groups.back().name != row[0])
            groups.push_back({row[0], {}});
        KeyPress press{row[1], keysymNamed(row[2]), {}, ""};
        for (std::size_t start = 0; row[3] != "-" && start <= row[3].size();) {
            const std::size_t comma = std::min(row[3].find(',', start), row[3].size());
            press.held.push_back(keysymNamed(row[3].substr(start, comma - start)));
            start = comma + 1;
        }
        for (std::size_t token = 4; token < row.size(); ++token)
            press.output += outputOfToken(row[token]);
        groups.back().presses.push_back(press);
    }
    return groups;
}

class KeyEcho : public ExemploTest, public ::testing::WithParamInterface<KeyGroup> {};

// Where Windows gives another byte than X: Shift+Tab, which X gives none (ISO_Left_Tab), is
// Tab's byte, as Tab alone; the keypad's Delete is the Delete key's byte; Ctrl+Space is a space,
// where X gives NUL; Ctrl with a digit or a slash is no character at all, where X gives a
// control byte.
static std::string outputOnWindows(const KeyPress &press)
{
    if (press.held == std::vector<KeySymbol>{XK_Control_L} &&
        (std::isdigit(static_cast<unsigned char>(press.name.back())) != 0 || press.name == "Ctrl+slash"))
        return specialKeyEcho(glutControlLeft);
    if (press.name == "Shift+Tab")
        return press.output + keyEcho('\t');
    if (press.name == "KP_Delete")
        return keyEcho('\x7f');
    if (press.name == "Ctrl+Space")
        return specialKeyEcho(glutControlLeft) + keyEcho(' ');
    return press.output;
}

TEST_P(KeyEcho, EachKeyIsEchoedExactlyAndNothingElseIsWritten)
{
    for (const KeyPress &press : GetParam().presses) {
        SCOPED_TRACE("key " + press.name);
        typeAndExpect(press.key, underWine() ? outputOnWindows(press) : press.output, press.held);
    }
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyEcho, ::testing::ValuesIn(keyGroups()),
                         [](const ::testing::TestParamInfo<KeyGroup> &tested) { return tested.param.name; });

// ç, é and ã typed on a Portuguese keyboard, on a console in each locale
// (tests/support/console_locales.h): each is echoed as that console shows the letter, since GLUT
// gives the program the key's Latin-1 byte whatever the locale and the echo is written as the
// help is. ç has a key of its own; é and ã are the dead keys ´ and ~ and then the letter.
class LettersInEachConsole : public ExemploStartedByEachTest, public ::testing::WithParamInterface<ConsoleLocale> {};

TEST_P(LettersInEachConsole, AreEchoedAsTheLettersTyped)
{
    if (underWine())
        GTEST_SKIP() << "a Windows program's console is its code page, not a locale: see HelpOnAConsole";
    const ConsoleLocale &locale = GetParam();
    x_->loadLayout("pt");
    startExemplo(localeSettings(locale));
    ASSERT_FALSE(HasFatalFailure());
    expectHelpAtStart(locale.help());
    ASSERT_FALSE(HasFatalFailure());

    typeAndExpect(XK_ccedilla, "Carregou na tecla " + locale.cCedilla + "\n");
    type(XK_dead_acute);
    typeAndExpect(XK_e, "Carregou na tecla " + locale.eAcute + "\n");
    type(XK_dead_tilde);
    typeAndExpect(XK_a, "Carregou na tecla " + locale.aTilde + "\n");
    typeAndExpect(XK_a, "Carregou na tecla a\n");
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Locales, LettersInEachConsole, ::testing::ValuesIn(consoleLocales()),
                         [](const ::testing::TestParamInfo<ConsoleLocale> &tested) { return tested.param.name; });

// The euro sign and Cyrillic letters have no Latin-1 byte. On X11 the program's C locale makes
// X's lookup give GLUT no character for them, and GLUT has no special code for them either, so
// the program is not called and writes nothing, as for any key GLUT does not know: with the
// Russian layout the letter keys say nothing. Windows gives them in its ANSI code page,
// Windows-1252 here: € as its byte 0x80, and a Cyrillic letter, which that code page lacks, as
// a question mark.
struct KeyOfOtherScript {
    std::string name;
    std::string layout;
    KeySymbol key;
    char windowsByte;
};

class KeyEchoOfOtherScripts : public ExemploStartedByEachTest,
                              public ::testing::WithParamInterface<KeyOfOtherScript> {};

TEST_P(KeyEchoOfOtherScripts, HasNoEchoOnX11AndItsAnsiByteOnWindows)
{
    const KeyOfOtherScript &key = GetParam();
    startOnLayout(key.layout);
    ASSERT_FALSE(HasFatalFailure());
    // On X11 nothing comes for the key: a key with a Latin-1 byte after it marks the end. On
    // Wine that key waits for the echo: Wine takes AltGr's state from the last key X gave it,
    // so a key typed before the program has taken the € would make it a plain e.
    typeAndExpect(key.key, underWine() ? keyEcho(key.windowsByte) : "");
    typeAndExpect(XK_space, keyEcho(' '));
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyEchoOfOtherScripts,
                         ::testing::Values(KeyOfOtherScript{"EuroSignOnAPortugueseKeyboard", "pt", XK_EuroSign, '\x80'},
                                           KeyOfOtherScript{"CyrillicLetterOnARussianKeyboard", "ru", XK_Cyrillic_de,
                                                            '?'}),
                         [](const ::testing::TestParamInfo<KeyOfOtherScript> &tested) { return tested.param.name; });

// ---- keys typed on real keyboard layouts (tests/data/keyboard_layouts.txt) ----

struct KeySequence {
    std::string name;
    std::vector<KeySymbol> keys;
    std::string output;

    // What the desktop composes on X11 alone, left out under Wine.
    bool composesOnlyOnX11() const;
};

struct KeyboardLayout {
    std::string name;  // setxkbmap's layout, with its variant after a colon
    std::vector<KeySequence> sequences;

    std::string layout() const { return name.substr(0, name.find(':')); }
    std::string variant() const { return name.find(':') == std::string::npos ? "" : name.substr(name.find(':') + 1); }
    // The first dead key its sequences type.
    std::optional<KeySymbol> deadKey() const;
};

static bool isDeadKey(KeySymbol keysym)
{
    return keysym >= XK_dead_grave && keysym <= XK_dead_longsolidusoverlay;
}

// The Compose key, which Windows lacks, or a function key (0xFF00 and up: BackSpace, Delete)
// after a dead key, which X's input method swallows.
bool KeySequence::composesOnlyOnX11() const
{
    for (std::size_t key = 0; key < keys.size(); ++key) {
        const bool functionKey = keys[key] >= 0xFF00 && keys[key] <= 0xFFFF;
        if (keys[key] == XK_Multi_key || (key > 0 && isDeadKey(keys[key - 1]) && functionKey))
            return true;
    }
    return false;
}

std::optional<KeySymbol> KeyboardLayout::deadKey() const
{
    for (const KeySequence &sequence : sequences) {
        if (isDeadKey(sequence.keys.front()))
            return sequence.keys.front();
    }
    return std::nullopt;
}

static std::vector<KeyboardLayout> keyboardLayouts()
{
    std::vector<KeyboardLayout> layouts;
    for (const TableRow &row : readCaseTable("keyboard_layouts.txt", '|')) {
        if (row.size() != 4)
            throw std::runtime_error("keyboard_layouts.txt: a line must read LAYOUT | NAME | KEYS | OUTPUT");
        if (layouts.empty() || layouts.back().name != row[0])
            layouts.push_back({row[0], {}});
        KeySequence sequence{row[1], {}, ""};
        std::istringstream keys(row[2]);
        for (std::string key; keys >> key;)
            sequence.keys.push_back(keysymNamed(key));
        std::istringstream tokens(row[3]);
        for (std::string token; tokens >> token;)
            sequence.output += outputOfToken(token);
        if (sequence.keys.empty() || sequence.output.empty())
            throw std::runtime_error("keyboard_layouts.txt: " + row[1] + " has no keys or no output");
        layouts.back().sequences.push_back(sequence);
    }
    return layouts;
}

static std::string testNameOf(std::string name)
{
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

class KeysOnALayout : public ExemploStartedByEachTest, public ::testing::WithParamInterface<KeyboardLayout> {
protected:
    void SetUp() override
    {
        ExemploStartedByEachTest::SetUp();
        if (HasFatalFailure())
            return;
        startOnLayout(GetParam().layout(), GetParam().variant());
    }
};

// Each sequence, typed by itself, writes exactly its lines.
TEST_P(KeysOnALayout, EachSequenceEchoesItsLines)
{
    // Wine 10 (Debian 13's) drops the first dead key the program is sent, so that ´ then e gives
    // e there; every later one composes, as under Wine 8 (Debian 12's) and Windows. That first
    // line is taken whichever letter it holds.
    // Wine passes every key through X's own input method, which swallows a key that is not a
    // character after a dead key (Wine's, not Windows'), and composes with the Compose key, which
    // Windows has not: those sequences are left out there.
    bool firstDeadKey = true;
    for (const KeySequence &sequence : GetParam().sequences) {
        SCOPED_TRACE(sequence.name);
        if (underWine() && sequence.composesOnlyOnX11())
            continue;
        for (KeySymbol key : sequence.keys)
            type(key);
        const bool startsWithDeadKey = isDeadKey(sequence.keys.front());
        if (startsWithDeadKey && firstDeadKey && underWine() && wineMajorVersion() >= 10) {
            const std::string line = program_->takeOutput(sequence.output.size(), eventTimeout);
            EXPECT_EQ(line.rfind("Carregou na tecla ", 0), 0U) << line;
        } else {
            expectOutput(sequence.output);
        }
        firstDeadKey = firstDeadKey && !startsWithDeadKey;
    }
    expectNoFurtherOutput();
}

// All of them at once, no pause between the keys, a click after each: every line comes, and in
// the order typed. A composed letter keeps its place among the clicks.
TEST_P(KeysOnALayout, SequencesTypedWithoutAPauseAndMixedWithClicksKeepTheirOrder)
{
    if (underWine())
        GTEST_SKIP() << "Wine composes a dead key when the program takes its message, with the last dead key X "
                        "gave it: keys typed faster than that all take the last accent (Wine's, not Windows')";
    std::string expected;
    int x = 40;
    for (const KeySequence &sequence : GetParam().sequences) {
        for (KeySymbol key : sequence.keys)
            x_->typeKey(key, {}, false);
        x_->click(window_, 1, x, 60, false);
        expected += sequence.output + mouseEcho(0, 0, x, 60) + mouseEcho(0, 1, x, 60);
        x += 20;
    }
    x_->sync();
    expectOutput(expected);
    expectNoFurtherOutput();
}

// A key that is not a character, after a dead key, is never lost: F1 and an arrow give their
// lines, and the dead key is dropped (the letter after them is plain). ESC ends the run.
TEST_P(KeysOnALayout, AFunctionKeyAfterADeadKeyIsNotLostAndEscEndsTheRun)
{
    if (underWine())
        GTEST_SKIP() << "Wine passes every key through X's own input method, which swallows a key that is not a "
                        "character after a dead key (Wine's, not Windows')";
    const std::optional<KeySymbol> deadKey = GetParam().deadKey();
    if (!deadKey)
        GTEST_SKIP() << GetParam().name << " has no dead key";
    const std::string shift = x_->needsShift(*deadKey) ? specialKeyEcho(glutShiftLeft) : "";
    type(*deadKey);
    typeAndExpect(XK_F1, shift + specialKeyEcho(1));
    type(*deadKey);
    typeAndExpect(XK_Left, shift + specialKeyEcho(100));
    typeAndExpect(XK_a, keyEcho('a'));
    type(*deadKey);
    type(XK_Escape);
    const auto status = program_->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end on ESC after a dead key";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
    EXPECT_EQ(shift, program_->unreadOutput());
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeysOnALayout, ::testing::ValuesIn(keyboardLayouts()),
                         [](const ::testing::TestParamInfo<KeyboardLayout> &tested) {
                             return testNameOf(tested.param.name);
                         });

// What X's input method does with a dead key and what follows it, on a Portuguese keyboard:
// the same dead key twice, or a space, give the accent itself (the space, on this layout's ´, an
// apostrophe); a letter it does not combine with is dropped, with the dead key. The keyboard
// handler gets nothing for either, and the next key is plain.
using DeadKeysOnX11 = ExemploStartedByEachTest;

TEST_F(DeadKeysOnX11, TwiceOrBeforeASpaceGivesTheAccentAndWithALetterItDoesNotTakeBothAreDropped)
{
    if (underWine())
        GTEST_SKIP() << "X's own input method: Windows composes by its own rules";
    startOnLayout("pt");
    ASSERT_FALSE(HasFatalFailure());
    type(XK_dead_acute);
    typeAndExpect(XK_dead_acute, keyEcho('\xb4'));
    type(XK_dead_acute);
    typeAndExpect(XK_space, keyEcho('\''));
    type(XK_dead_tilde);
    typeAndExpect(XK_space, keyEcho('~'));
    type(XK_dead_acute);
    type(XK_q);
    typeAndExpect(XK_a, keyEcho('a'));
    expectNoFurtherOutput();
}
