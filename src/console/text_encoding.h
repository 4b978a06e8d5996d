// How the program's text reaches a console that shows it correctly: the choice of encoding
// for each kind of console, and text kept in Windows-1252 (the help, a key's byte) written in
// that encoding.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class ConsoleEncoding : std::uint8_t {
    windows1252,     // the bytes as the program keeps them: the C locale, a pipe on Windows
    utf8,            // a UTF-8 terminal, a Windows console on code page 65001, the web page
    codePage850,     // a Windows console on the Portuguese default, 850
    wideCharacters,  // any other Windows console: written through its wide-character output
    localeCharset,   // any other Unix terminal: through its locale's own character set
};

// A character's bytes in a console's character set, or std::nullopt where the set lacks it.
using CharacterEncoder = std::function<std::optional<std::string>(char32_t)>;

// On Windows: a console gets its output code page, or wide characters where we know no
// single-byte form of its letters; a file or a pipe gets the Windows-1252 bytes.
ConsoleEncoding encodingForWindows(bool outputIsConsole, unsigned int consoleOutputCodePage);

// On Unix, for a locale that loads, from its character set's name (nl_langinfo's CODESET):
// UTF-8 as UTF-8, ASCII (the C and POSIX locales) as the bytes always written there, any
// other set through the locale.
ConsoleEncoding encodingForCodeset(const char *codeset);

// On Unix, for a locale named but not installed: the first of LC_ALL, LC_CTYPE and LANG that
// is set (null or empty is unset) gives UTF-8 where its name says UTF-8 or utf8, as
// terminals read it; otherwise the bytes as kept.
ConsoleEncoding encodingForLocaleName(const char *lcAll, const char *lcCtype, const char *lang);

// A character's UTF-8 bytes.
std::string utf8Text(char32_t character);

// The Unicode character of a Windows-1252 byte; the five bytes it leaves undefined stand for
// the control characters of the same number, as Windows converts them.
char32_t windows1252Character(unsigned char byte);

// The bytes of Windows-1252 text in that encoding. ASCII, control characters included, is
// written unchanged; a character the console's set lacks becomes its plain letter (a for á,
// c for ç) or, where it has none, a question mark. `inLocaleCharset` serves localeCharset;
// wide characters, which have no bytes of their own, come out as UTF-8.
std::string encodeText(std::string_view windows1252Text, ConsoleEncoding encoding,
                       const CharacterEncoder &inLocaleCharset = nullptr);

// The same text as wide characters, for a console's wide-character output.
std::wstring widenText(std::string_view windows1252Text);
