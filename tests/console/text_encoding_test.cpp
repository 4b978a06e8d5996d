// The help's encoding on a Windows console, chosen from the console's output code page, and
// the bytes of its accented letters in each encoding. Pure functions, so they run here too.
#include <string>

#include <gtest/gtest.h>

#include "console/text_encoding.h"

namespace {

struct ConsoleCase {
    const char *name;
    bool outputIsConsole;
    unsigned int codePage;
    HelpEncoding expected;
};

class WindowsConsole : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(WindowsConsole, ChoosesTheEncodingThePersonWillSeeCorrectly)
{
    EXPECT_EQ(GetParam().expected, helpEncodingForWindows(GetParam().outputIsConsole, GetParam().codePage));
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, WindowsConsole,
    ::testing::Values(ConsoleCase{"ConsoleUtf8", true, 65001, HelpEncoding::utf8},
                      ConsoleCase{"Console1252", true, 1252, HelpEncoding::windows1252},
                      ConsoleCase{"Console850", true, 850, HelpEncoding::codePage850},
                      ConsoleCase{"Console437", true, 437, HelpEncoding::wideCharacters},
                      ConsoleCase{"Console866", true, 866, HelpEncoding::wideCharacters},
                      ConsoleCase{"ConsoleCodePageZero", true, 0, HelpEncoding::wideCharacters},
                      // Redirected to a file or a pipe, the code page does not matter.
                      ConsoleCase{"RedirectedCodePage850", false, 850, HelpEncoding::windows1252},
                      ConsoleCase{"RedirectedCodePage65001", false, 65001, HelpEncoding::windows1252},
                      ConsoleCase{"RedirectedNoCodePage", false, 0, HelpEncoding::windows1252}),
    [](const ::testing::TestParamInfo<ConsoleCase> &info) { return info.param.name; });

// The two help lines with accented letters, as the help keeps them.
const char *const variablesLine = "i,I - Reiniciar Vari\xE1veis\n";
const char *const rotationLine = "teclas do rato para iniciar/parar rota\xE7\xE3o e alternar eixos\n";

struct BytesCase {
    const char *name;
    HelpEncoding encoding;
    std::string variables;
    std::string rotation;
};

class AccentedLetters : public ::testing::TestWithParam<BytesCase> {};

TEST_P(AccentedLetters, AreWrittenAsTheEncodingsOwnBytesAndTheRestUnchanged)
{
    EXPECT_EQ(GetParam().variables, encodeLine(variablesLine, GetParam().encoding));
    EXPECT_EQ(GetParam().rotation, encodeLine(rotationLine, GetParam().encoding));
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, AccentedLetters,
    ::testing::Values(BytesCase{"Windows1252", HelpEncoding::windows1252, "i,I - Reiniciar Vari\xE1veis\n",
                                "teclas do rato para iniciar/parar rota\xE7\xE3o e alternar eixos\n"},
                      BytesCase{"Utf8", HelpEncoding::utf8, "i,I - Reiniciar Vari\xC3\xA1veis\n",
                                "teclas do rato para iniciar/parar rota\xC3\xA7\xC3\xA3o e alternar eixos\n"},
                      BytesCase{"CodePage850", HelpEncoding::codePage850, "i,I - Reiniciar Vari\xA0veis\n",
                                "teclas do rato para iniciar/parar rota\x87\xC6o e alternar eixos\n"}),
    [](const ::testing::TestParamInfo<BytesCase> &info) { return info.param.name; });

TEST(HelpLetters, AByteWithNoPlaceInCodePage850BecomesAQuestionMark)
{
    // 0xE9 (é) is not in the help; it must not come out as some other letter.
    EXPECT_EQ("caf?\n", encodeLine("caf\xE9\n", HelpEncoding::codePage850));
}

TEST(HelpLetters, WideCharactersAreTheLettersCodePoints)
{
    EXPECT_EQ(L"i,I - Reiniciar Vari\u00E1veis\n", widenLine(variablesLine));
    EXPECT_EQ(L"teclas do rato para iniciar/parar rota\u00E7\u00E3o e alternar eixos\n", widenLine(rotationLine));
}

}  // namespace
