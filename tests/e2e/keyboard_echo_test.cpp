// Every kind of key a person can press is echoed on the console exactly; the modifier
// keys themselves arrive as GLUT special keys before the key they modify.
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
