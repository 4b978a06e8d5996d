// Encodings of the help text. Its only letters beyond ASCII are á, ç and ã, which lie where
// Windows-1252 and Latin-1 agree (0xA0-0xFF): each byte is the Unicode code point of the
// same number.
#include "console/text_encoding.h"

static const unsigned int utf8CodePage = 65001;
static const unsigned int windows1252CodePage = 1252;
static const unsigned int portugueseCodePage = 850;

// The help's accented letters in code page 850; a byte outside this table has no place in
// the help and is written as a question mark rather than as a wrong letter.
struct CodePage850Letter {
    unsigned char windows1252;
    unsigned char codePage850;
};
static const CodePage850Letter codePage850Letters[] = {
    {0xE1, 0xA0},  // á
    {0xE7, 0x87},  // ç
    {0xE3, 0xC6},  // ã
};

HelpEncoding helpEncodingForWindows(bool outputIsConsole, unsigned int consoleOutputCodePage)
{
    if (!outputIsConsole)
        return HelpEncoding::windows1252;
    switch (consoleOutputCodePage) {
    case utf8CodePage:
        return HelpEncoding::utf8;
    case windows1252CodePage:
        return HelpEncoding::windows1252;
    case portugueseCodePage:
        return HelpEncoding::codePage850;
    default:
        return HelpEncoding::wideCharacters;
    }
}

static void appendUtf8(std::string &out, unsigned char byte)
{
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
}

static char inCodePage850(unsigned char byte)
{
    for (const CodePage850Letter &letter : codePage850Letters) {
        if (letter.windows1252 == byte)
            return static_cast<char>(letter.codePage850);
    }
    return '?';
}

std::string encodeLine(const char *windows1252Line, HelpEncoding encoding)
{
    std::string out;
    for (const unsigned char *byte = reinterpret_cast<const unsigned char *>(windows1252Line); *byte != 0; ++byte) {
        if (*byte < 0x80 || encoding == HelpEncoding::windows1252)
            out += static_cast<char>(*byte);
        else if (encoding == HelpEncoding::codePage850)
            out += inCodePage850(*byte);
        else
            appendUtf8(out, *byte);
    }
    return out;
}

std::wstring widenLine(const char *windows1252Line)
{
    std::wstring out;
    for (const unsigned char *byte = reinterpret_cast<const unsigned char *>(windows1252Line); *byte != 0; ++byte)
        out += static_cast<wchar_t>(*byte);
    return out;
}
