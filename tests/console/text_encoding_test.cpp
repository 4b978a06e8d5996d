// The console's encoding, chosen from a Windows console's output code page or from a Unix
// locale's character set or name, and the bytes of Windows-1252 text in each encoding, every
// byte checked against glibc's own conversions. Pure functions, so they run here too.
#include <iconv.h>

#include <cctype>
#include <clocale>
#include <cwctype>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "console/text_encoding.h"

namespace {

// Whether the output is a console, that console's output code page, and the encoding expected from
// the two. The name becomes the test's name.
struct ConsoleCase {
    const char *name;
    bool outputIsConsole;
    unsigned int codePage;
    ConsoleEncoding expected;
};

class WindowsConsole : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(WindowsConsole, ChoosesTheEncodingThePersonWillSeeCorrectly)
{
    EXPECT_EQ(GetParam().expected, encodingForWindows(GetParam().outputIsConsole, GetParam().codePage));
}

// Code pages 65001, 1252 and 850 each get their own encoding. Any other code page, including 0,
// falls back to wide characters. Output that is not a console always gets Windows-1252, whatever
// code page is given.
INSTANTIATE_TEST_SUITE_P(
    CodePages, WindowsConsole,
    ::testing::Values(ConsoleCase{"ConsoleUtf8", true, 65001, ConsoleEncoding::utf8},
                      ConsoleCase{"Console1252", true, 1252, ConsoleEncoding::windows1252},
                      ConsoleCase{"Console850", true, 850, ConsoleEncoding::codePage850},
                      ConsoleCase{"Console437", true, 437, ConsoleEncoding::wideCharacters},
                      ConsoleCase{"Console866", true, 866, ConsoleEncoding::wideCharacters},
                      ConsoleCase{"ConsoleCodePageZero", true, 0, ConsoleEncoding::wideCharacters},
                      // Redirected to a file or a pipe, the code page does not matter.
                      ConsoleCase{"RedirectedCodePage850", false, 850, ConsoleEncoding::windows1252},
                      ConsoleCase{"RedirectedCodePage65001", false, 65001, ConsoleEncoding::windows1252},
                      ConsoleCase{"RedirectedNoCodePage", false, 0, ConsoleEncoding::windows1252}),
    [](const ::testing::TestParamInfo<ConsoleCase> &tested) { return tested.param.name; });

// A locale's character set name as the C library reports it, or null when there is none.
struct CodesetCase {
    const char *name;
    const char *codeset;
    ConsoleEncoding expected;
};

class UnixCodeset : public ::testing::TestWithParam<CodesetCase> {};

TEST_P(UnixCodeset, ChoosesUtf8TheBytesAsKeptInAsciiOrTheLocale)
{
    EXPECT_EQ(GetParam().expected, encodingForCodeset(GetParam().codeset));
}

// A null codeset falls back to Windows-1252, as ASCII does. Any other character set that is not
// UTF-8 is left to the locale.
INSTANTIATE_TEST_SUITE_P(Codesets, UnixCodeset,
                         ::testing::Values(CodesetCase{"Utf8", "UTF-8", ConsoleEncoding::utf8},
                                           // The C and POSIX locales keep the bytes they have always been written.
                                           CodesetCase{"GlibcAscii", "ANSI_X3.4-1968", ConsoleEncoding::windows1252},
                                           CodesetCase{"MacAscii", "US-ASCII", ConsoleEncoding::windows1252},
                                           CodesetCase{"Latin1", "ISO-8859-1", ConsoleEncoding::localeCharset},
                                           CodesetCase{"EucJp", "EUC-JP", ConsoleEncoding::localeCharset},
                                           CodesetCase{"Koi8R", "KOI8-R", ConsoleEncoding::localeCharset},
                                           CodesetCase{"NoCodeset", nullptr, ConsoleEncoding::windows1252}),
                         [](const ::testing::TestParamInfo<CodesetCase> &tested) { return tested.param.name; });

// A locale that is named but not installed: the first variable set decides by its name.
struct LocaleNameCase {
    // Each of these three is null where the variable is unset.
    const char *name;
    const char *lcAll;
    const char *lcCtype;
    const char *lang;
    ConsoleEncoding expected;
};

class MissingLocale : public ::testing::TestWithParam<LocaleNameCase> {};

TEST_P(MissingLocale, IsUtf8WhereTheFirstNameSetSaysSo)
{
    EXPECT_EQ(GetParam().expected, encodingForLocaleName(GetParam().lcAll, GetParam().lcCtype, GetParam().lang));
}

// LC_ALL is read first, then LC_CTYPE, then LANG, and an empty value counts as unset. So in
// EmptyIsUnset, LANG decides. A named non-UTF-8 set gives Windows-1252 here, never localeCharset,
// because the locale is not installed.
INSTANTIATE_TEST_SUITE_P(
    Names, MissingLocale,
    ::testing::Values(
        LocaleNameCase{"AllUtf8", "en_US.UTF-8", nullptr, nullptr, ConsoleEncoding::utf8},
        LocaleNameCase{"AllLowerCaseUtf8", "pt_PT.utf8", nullptr, nullptr, ConsoleEncoding::utf8},
        // What a Mac's ssh sends.
        LocaleNameCase{"CharacterSetAlone", nullptr, "UTF-8", nullptr, ConsoleEncoding::utf8},
        LocaleNameCase{"LangUtf8", nullptr, nullptr, "de_DE.UTF-8", ConsoleEncoding::utf8},
        LocaleNameCase{"AllWinsOverCharacterSet", "pt_BR.ISO-8859-1", "UTF-8", nullptr, ConsoleEncoding::windows1252},
        LocaleNameCase{"EmptyIsUnset", "", "", "fr_FR.UTF-8", ConsoleEncoding::utf8},
        LocaleNameCase{"Latin1Name", nullptr, "pt_BR.ISO-8859-1", "en_US.UTF-8", ConsoleEncoding::windows1252},
        LocaleNameCase{"NothingSet", nullptr, nullptr, nullptr, ConsoleEncoding::windows1252}),
    [](const ::testing::TestParamInfo<LocaleNameCase> &tested) { return tested.param.name; });

// The two help lines with accented letters, as the help keeps them.
const char *const variablesLine = "i,I - Reiniciar Vari\xE1veis\n";
// Both lines are kept as Windows-1252 bytes, as the help holds them.
const char *const rotationLine = "teclas do rato para iniciar/parar rota\xE7\xE3o e alternar eixos\n";

// A console's character set with no letter beyond ASCII, as KOI8-R has none of the help's.
std::optional<std::string> noLetterBeyondAscii(char32_t)
{
    // Refuses every character, so the locale's character set offers no letter beyond ASCII.
    // encodeText must then fall back to plain letters.
    return std::nullopt;
}

// The encoding and the exact bytes expected for each of the two help lines.
struct BytesCase {
    const char *name;
    ConsoleEncoding encoding;
    std::string variables;
    std::string rotation;
};

class AccentedLetters : public ::testing::TestWithParam<BytesCase> {};

TEST_P(AccentedLetters, AreWrittenAsTheEncodingsOwnBytesOrTheirPlainLetters)
{
    EXPECT_EQ(GetParam().variables, encodeText(variablesLine, GetParam().encoding, noLetterBeyondAscii));
    EXPECT_EQ(GetParam().rotation, encodeText(rotationLine, GetParam().encoding, noLetterBeyondAscii));
}

// Code page 850 gives each accented letter one byte of its own, different from Windows-1252's
// byte. A set with none of the letters drops their accents.
INSTANTIATE_TEST_SUITE_P(
    Encodings, AccentedLetters,
    ::testing::Values(BytesCase{"Windows1252", ConsoleEncoding::windows1252, "i,I - Reiniciar Vari\xE1veis\n",
                                "teclas do rato para iniciar/parar rota\xE7\xE3o e alternar eixos\n"},
                      BytesCase{"Utf8", ConsoleEncoding::utf8, "i,I - Reiniciar Vari\xC3\xA1veis\n",
                                "teclas do rato para iniciar/parar rota\xC3\xA7\xC3\xA3o e alternar eixos\n"},
                      BytesCase{"CodePage850", ConsoleEncoding::codePage850, "i,I - Reiniciar Vari\xA0veis\n",
                                "teclas do rato para iniciar/parar rota\x87\xC6o e alternar eixos\n"},
                      BytesCase{"CharacterSetWithoutThem", ConsoleEncoding::localeCharset,
                                "i,I - Reiniciar Variaveis\n",
                                "teclas do rato para iniciar/parar rotacao e alternar eixos\n"}),
    [](const ::testing::TestParamInfo<BytesCase> &tested) { return tested.param.name; });

TEST(ConsoleText, AsciiAndControlCharactersAreWrittenUnchangedInEveryEncoding)
{
    // All 128 ASCII bytes, including NUL and the control characters. std::string keeps the NUL
    // because the string's length is counted, not ended by a zero byte.
    std::string everyAsciiByte;
    for (int byte = 0; byte < 0x80; ++byte)
        everyAsciiByte += static_cast<char>(byte);
    // Every encoding is checked, wide characters and the locale's set included.
    for (const ConsoleEncoding encoding :
         {ConsoleEncoding::windows1252, ConsoleEncoding::utf8, ConsoleEncoding::codePage850,
          ConsoleEncoding::wideCharacters, ConsoleEncoding::localeCharset})
        EXPECT_EQ(everyAsciiByte, encodeText(everyAsciiByte, encoding, noLetterBeyondAscii));
}

// glibc's conversion of one Windows-1252 byte to `charset`, or std::nullopt where the set
// lacks its character (or Windows-1252 leaves the byte undefined).
std::optional<std::string> glibcConverts(unsigned char byte, const char *charset)
{
    // iconv_open returns (iconv_t)-1 when glibc lacks either character set. That case is treated
    // like a character the set cannot hold.
    const iconv_t conversion = iconv_open(charset, "WINDOWS-1252");
    if (conversion == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    char in[1] = {static_cast<char>(byte)};
    // Eight bytes is room enough for one character in UTF-8, which takes at most four.
    char out[8];
    char *from = in;
    char *to = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    // iconv returns (size_t)-1 when it cannot convert the byte, for example when the target set
    // has no such character.
    const bool converted = iconv(conversion, &from, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(conversion);
    if (!converted)
        return std::nullopt;
    // The length written is what iconv used of the buffer. A two-byte result leaves 6 of the 8,
    // which gives 2.
    return std::string(out, sizeof out - outLeft);
}

// What a person writes for a Windows-1252 byte their console lacks: for a letter, glibc's
// transliteration where it is one ASCII letter; otherwise a question mark.
class PlainLetters : public ::testing::Test {
protected:
    // glibc's iswalpha and its //TRANSLIT both follow LC_CTYPE, so C.UTF-8 must load. The ASSERT
    // stops the test if it is not installed.
    void SetUp() override { ASSERT_NE(nullptr, std::setlocale(LC_ALL, "C.UTF-8")); }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    // A character that is not a letter gives "?". A letter gives glibc's transliteration only when
    // that is exactly one ASCII letter; a result of two letters, or of a symbol, also gives "?".
    static std::string plainFor(unsigned char byte)
    {
        if (!std::iswalpha(static_cast<wint_t>(windows1252Character(byte))))
            return "?";
        const std::optional<std::string> plain = glibcConverts(byte, "ASCII//TRANSLIT");
        return plain && plain->size() == 1 && std::isalpha(static_cast<unsigned char>((*plain)[0])) ? *plain : "?";
    }
};

TEST_F(PlainLetters, EveryByteBeyondAsciiIsItsPlainLetterInASetWithNoneOfThem)
{
    // The loop runs on int, because an unsigned char counter could never pass 0xFF and the loop
    // would not end. SCOPED_TRACE names the failing byte.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(
            plainFor(static_cast<unsigned char>(byte)),
            encodeText(std::string(1, static_cast<char>(byte)), ConsoleEncoding::localeCharset, noLetterBeyondAscii));
    }
}

TEST_F(PlainLetters, EveryByteIsItsCharacterInCodePage850OrItsPlainLetter)
{
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        // Where glibc's CP850 holds the character, those bytes are expected; where it does not,
        // the plain letter is.
        const std::optional<std::string> glibc = glibcConverts(static_cast<unsigned char>(byte), "CP850");
        EXPECT_EQ(glibc ? *glibc : plainFor(static_cast<unsigned char>(byte)),
                  encodeText(std::string(1, static_cast<char>(byte)), ConsoleEncoding::codePage850));
    }
}

TEST(ConsoleText, EveryByteIsItsWindows1252CharacterInUtf8)
{
    // The five bytes Windows-1252 leaves undefined glibc refuses; Windows makes them the
    // control characters of the same number.
    const std::string undefined = "\x81\x8D\x8F\x90\x9D";
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        const std::string text(1, static_cast<char>(byte));
        const std::optional<std::string> glibc = glibcConverts(static_cast<unsigned char>(byte), "UTF-8");
        const bool isUndefined = undefined.find(static_cast<char>(byte)) != std::string::npos;
        const std::string expected = isUndefined ? std::string{static_cast<char>(0xC2), static_cast<char>(byte)}
                                                 : glibc.value_or("glibc converts nothing");
        EXPECT_EQ(expected, encodeText(text, ConsoleEncoding::utf8));
        // Wide characters must reach the same UTF-8 bytes, so the two encodings are checked
        // against one expectation.
        EXPECT_EQ(expected, encodeText(text, ConsoleEncoding::wideCharacters));
    }
    // As the expected string shows, a defined byte becomes its Windows-1252 code point, an
    // undefined one keeps its number, and bytes from 0xA0 up keep their number too.
    EXPECT_EQ(L"\u20AC\u0081\u0178\u00E7", widenText("\x80\x81\x9F\xE7"));
}

TEST(ConsoleText, WideCharactersAreTheLettersCodePoints)
{
    EXPECT_EQ(L"i,I - Reiniciar Vari\u00E1veis\n", widenText(variablesLine));
    EXPECT_EQ(L"teclas do rato para iniciar/parar rota\u00E7\u00E3o e alternar eixos\n", widenText(rotationLine));
}

TEST(ConsoleText, AKeysNullByteIsWrittenAsOne)
{
    // The length 20 keeps the NUL that a key can give: 18 characters, the NUL, then the newline.
    // Built from a char pointer alone, the string would stop at the NUL.
    const std::string echo("Carregou na tecla \0\n", 20);
    EXPECT_EQ(echo, encodeText(echo, ConsoleEncoding::utf8));
    EXPECT_EQ(echo, encodeText(echo, ConsoleEncoding::windows1252));
}

}  // namespace
