// Encodings of the console's text. The program keeps its text in Windows-1252: the help, whose
// only letters beyond ASCII are á, ç and ã, and a key's byte, which X and the browser give in
// Latin-1 (Windows-1252 where the two agree, 0xA0-0xFF) and Windows in Windows-1252 itself.
#include "console/text_encoding.h"

#include <cctype>
#include <cstring>

// The three output code pages the console can be written in as bytes; any other code page gets
// wide characters in encodingForWindows.
static const unsigned int utf8CodePage = 65001;
static const unsigned int windows1252CodePage = 1252;
static const unsigned int portugueseCodePage = 850;
// ASCII as the C libraries name it: glibc, musl, macOS.
static const char *const asciiCodesets[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII"};

// Windows-1252's own characters in 0x80-0x9F, where Latin-1 has control characters.
static const char32_t windows1252Upper[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 850's bytes 0x80-0xFF, as Unicode characters.
// clang-format off
static const char16_t codePage850Upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2,
    0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4,
    0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD,
    0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0,
    0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// The plain letter a person writes for a letter their console lacks, as glibc transliterates
// it: Latin-1's letters 0xC0-0xFF, ? for those that take two letters (æ, þ, ß) and for × and ÷.
static const char latin1PlainLetters[] = "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
// Index 0 of latin1PlainLetters is this character, so plainLetter subtracts it: ç, 0xE7, gives
// index 0x27 = 39, which holds 'c'. The 64 letters reach exactly to 0xFF.
static const char32_t firstLatin1Letter = 0xC0;

// The other letters of Windows-1252 with a plain one.
struct PlainLetter {
    char32_t letter;
    char plain;
};
// Searched only after the Latin-1 range fails; a character in neither gets '?' from plainLetter.
static const PlainLetter otherPlainLetters[] = {
    {0x0192, 'f'}, {0x0160, 'S'}, {0x0161, 's'}, {0x017D, 'Z'}, {0x017E, 'z'},
    {0x0178, 'Y'}, {0x00AA, 'a'}, {0x00B5, 'u'}, {0x00BA, 'o'},
};

// A file or pipe gets Windows-1252 whatever code page is passed, so the caller may pass 0 when it
// asked for none.
ConsoleEncoding encodingForWindows(bool outputIsConsole, unsigned int consoleOutputCodePage)
{
    if (!outputIsConsole)
        return ConsoleEncoding::windows1252;
    switch (consoleOutputCodePage) {
    case utf8CodePage:
        return ConsoleEncoding::utf8;
    case windows1252CodePage:
        return ConsoleEncoding::windows1252;
    case portugueseCodePage:
        return ConsoleEncoding::codePage850;
    default:
        return ConsoleEncoding::wideCharacters;
    }
}

// The names are matched exactly and case-sensitively: "utf-8" or "UTF8" falls through to
// localeCharset, not utf8. A null codeset counts as ASCII.
ConsoleEncoding encodingForCodeset(const char *codeset)
{
    if (codeset == nullptr)
        return ConsoleEncoding::windows1252;
    for (const char *ascii : asciiCodesets) {
        if (std::strcmp(codeset, ascii) == 0)
            return ConsoleEncoding::windows1252;
    }
    if (std::strcmp(codeset, "UTF-8") == 0)
        return ConsoleEncoding::utf8;
    return ConsoleEncoding::localeCharset;
}

// Matches on a lower-cased copy, so "pt_PT.UTF-8" and "C.utf8" both count; `name` must not be
// null.
static bool saysUtf8(const char *name)
{
    std::string lower;
    for (const char *c = name; *c != 0; ++c)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// Only the first name that is set decides: LC_ALL="C" with LANG="pt_PT.UTF-8" gives windows1252,
// since LANG is never looked at.
ConsoleEncoding encodingForLocaleName(const char *lcAll, const char *lcCtype, const char *lang)
{
    for (const char *name : {lcAll, lcCtype, lang}) {
        if (name != nullptr && *name != 0)
            return saysUtf8(name) ? ConsoleEncoding::utf8 : ConsoleEncoding::windows1252;
    }
    return ConsoleEncoding::windows1252;
}

// Only 0x80-0x9F go through the table; every other byte is the code point of the same number, as
// in Latin-1, so 0xE1 gives U+00E1.
char32_t windows1252Character(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? windows1252Upper[byte - 0x80] : byte;
}

// Every character windows1252Character returns is below 0x10000, so three bytes always suffice.
// Example: U+00E7 takes the two-byte branch, 0xC0 | (0xE7 >> 6) = 0xC3 and 0x80 | (0xE7 & 0x3F) =
// 0xA7.
std::string utf8Text(char32_t character)
{
    std::string out;
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        // Windows-1252 reaches no further than the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
    return out;
}

// The byte is 0x80 plus the index where the character is found; std::nullopt sends encodeText to
// the plain letter instead.
static std::optional<std::string> inCodePage850(char32_t character)
{
    for (unsigned int index = 0; index < 128; ++index) {
        if (codePage850Upper[index] == character)
            return std::string(1, static_cast<char>(0x80 + index));
    }
    return std::nullopt;
}

// A Latin-1 letter is looked up by index, anything else in the short list, and whatever matches
// neither becomes '?'.
static char plainLetter(char32_t character)
{
    if (character >= firstLatin1Letter && character <= 0xFF)
        return latin1PlainLetters[character - firstLatin1Letter];
    for (const PlainLetter &letter : otherPlainLetters) {
        if (letter.letter == character)
            return letter.plain;
    }
    return '?';
}

// utf8 and wideCharacters both give UTF-8 bytes here. An empty encoder for localeCharset gives
// std::nullopt for every character, so all of them fall back to plain letters; windows1252 never
// arrives because encodeText returns first.
static std::optional<std::string> inConsolesSet(char32_t character, ConsoleEncoding encoding,
                                                const CharacterEncoder &inLocaleCharset)
{
    switch (encoding) {
    case ConsoleEncoding::utf8:
    case ConsoleEncoding::wideCharacters:
        return utf8Text(character);
    case ConsoleEncoding::codePage850:
        return inCodePage850(character);
    case ConsoleEncoding::localeCharset:
        return inLocaleCharset ? inLocaleCharset(character) : std::nullopt;
    case ConsoleEncoding::windows1252:
        break;
    }
    return std::nullopt;
}

std::string encodeText(std::string_view windows1252Text, ConsoleEncoding encoding,
                       const CharacterEncoder &inLocaleCharset)
{
    // No conversion and no fallback: bytes 0x80-0xFF go out as they are kept.
    if (encoding == ConsoleEncoding::windows1252)
        return std::string(windows1252Text);
    std::string out;
    for (const char c : windows1252Text) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII, control characters included, is never offered to the console's set, so an encoder
        // is asked only about bytes from 0x80 up.
        if (byte < 0x80) {
            out += c;
            continue;
        }
        const char32_t character = windows1252Character(byte);
        const std::optional<std::string> bytes = inConsolesSet(character, encoding, inLocaleCharset);
        // A character the set lacks costs one byte: with localeCharset and an encoder that knows
        // no accents, "ação" comes out as "acao".
        out += bytes ? *bytes : std::string(1, plainLetter(character));
    }
    return out;
}

// Each byte gives exactly one wide character with no fallback, so the wide text has as many
// characters as the input has bytes; carriage returns are added later by the caller.
std::wstring widenText(std::string_view windows1252Text)
{
    std::wstring out;
    for (const char c : windows1252Text)
        out += static_cast<wchar_t>(windows1252Character(static_cast<unsigned char>(c)));
    return out;
}
