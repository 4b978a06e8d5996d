// Every kind of key a person can press is echoed on the console exactly; the modifier
// keys themselves arrive as GLUT special keys before the key they modify. Letters beyond
// ASCII are echoed as the console shows them, in every locale.
#include <X11/keysym.h>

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

TEST_P(KeyEcho, EachKeyIsEchoedExactlyAndNothingElseIsWritten)
{
    for (const KeyPress &press : GetParam().presses) {
        SCOPED_TRACE("key " + press.name);
        // X gives Shift+Tab (ISO_Left_Tab) no byte; Windows gives it Tab's, as for Tab alone.
        if (underWine() && press.name == "Shift+Tab")
            typeAndExpect(press.key, press.output + keyEcho('\t'), press.held);
        else
            typeAndExpect(press.key, press.output, press.held);
    }
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyEcho, ::testing::ValuesIn(keyGroups()),
                         [](const ::testing::TestParamInfo<KeyGroup> &info) { return info.param.name; });

// ç, é and ã typed on a console in each locale (tests/support/console_locales.h): each is
// echoed as that console shows the letter, since GLUT gives the program the key's Latin-1 byte
// whatever the locale and the echo is written as the help is.
class LettersInEachConsole : public ExemploStartedByEachTest, public ::testing::WithParamInterface<ConsoleLocale> {};

TEST_P(LettersInEachConsole, AreEchoedAsTheLettersTyped)
{
    if (underWine())
        GTEST_SKIP() << "a Windows program's console is its code page, not a locale: see HelpOnAConsole";
    const ConsoleLocale &locale = GetParam();
    startExemplo(localeSettings(locale));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(locale.help(), program_->takeOutput(locale.help().size(), eventTimeout));

    typeAndExpect(XK_ccedilla, "Carregou na tecla " + locale.cCedilla + "\n");
    typeAndExpect(XK_eacute, "Carregou na tecla " + locale.eAcute + "\n");
    typeAndExpect(XK_atilde, "Carregou na tecla " + locale.aTilde + "\n");
    typeAndExpect(XK_a, "Carregou na tecla a\n");
    expectNoFurtherOutput();
}

INSTANTIATE_TEST_SUITE_P(Locales, LettersInEachConsole, ::testing::ValuesIn(consoleLocales()),
                         [](const ::testing::TestParamInfo<ConsoleLocale> &info) { return info.param.name; });

// The euro sign and Cyrillic letters have no Latin-1 byte. On X11 the program's C locale makes
// X's lookup give GLUT no character for them, and GLUT has no special code for them either, so
// the program is not called and writes nothing, as for any key GLUT does not know. Windows
// gives them in its ANSI code page, Windows-1252 here: € as its byte 0x80, and a Cyrillic
// letter, which that code page lacks, as a question mark.
using KeyEchoOfOtherScripts = ExemploTest;

TEST_F(KeyEchoOfOtherScripts, KeysWithoutALatin1ByteGiveNoEchoOnX11AndTheirAnsiByteOnWindows)
{
    type(XK_EuroSign);
    type(XK_Cyrillic_de);
    const std::string echoes = underWine() ? keyEcho('\x80') + keyEcho('?') : "";
    typeAndExpect(XK_a, echoes + keyEcho('a'));
    expectNoFurtherOutput();
}
