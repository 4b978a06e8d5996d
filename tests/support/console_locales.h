// The consoles the tests start the program in, each by its locale, and how each must show the
// letters beyond ASCII of the help and of a Portuguese keyboard: itself in the console's
// character set, or its plain letter where the set has none.
#pragma once

#include <string>
#include <vector>

#include "expected_help.h"

struct ConsoleLocale {
    const char *name;
    const char *variable;  // the one locale variable set
    const char *value;     // nullptr: none set at all
    // One of the locales the tests generate (tests/support/make-test-locales.sh): LOCPATH
    // names their folder, and only they and the C locale exist.
    bool generated;
    // The bytes of á, ç, ã and é on that console.
    std::string aAcute, cCedilla, aTilde, eAcute;

    std::string help() const { return helpWithLetters(aAcute, cCedilla, aTilde); }
};

inline const std::vector<ConsoleLocale> &consoleLocales()
{
    static const std::string utf8[] = {"\xC3\xA1", "\xC3\xA7", "\xC3\xA3", "\xC3\xA9"};
    // The C and POSIX locales get the bytes the program keeps, as they always have.
    static const std::string asKept[] = {"\xE1", "\xE7", "\xE3", "\xE9"};
    static const std::vector<ConsoleLocale> locales = {
        {"AllUtf8", "LC_ALL", "C.UTF-8", false, utf8[0], utf8[1], utf8[2], utf8[3]},
        {"CharacterSetUtf8", "LC_CTYPE", "C.UTF-8", false, utf8[0], utf8[1], utf8[2], utf8[3]},
        {"LangUtf8", "LANG", "C.UTF-8", false, utf8[0], utf8[1], utf8[2], utf8[3]},
        {"AllC", "LC_ALL", "C", false, asKept[0], asKept[1], asKept[2], asKept[3]},
        {"AllPosix", "LC_ALL", "POSIX", false, asKept[0], asKept[1], asKept[2], asKept[3]},
        {"NoLocaleSet", "LC_ALL", nullptr, false, asKept[0], asKept[1], asKept[2], asKept[3]},
        {"PortugueseUtf8", "LC_ALL", "pt_BR.UTF-8", true, utf8[0], utf8[1], utf8[2], utf8[3]},
        {"PortugueseLatin1", "LC_ALL", "pt_BR.ISO-8859-1", true, "\xE1", "\xE7", "\xE3", "\xE9"},
        // EUC-JP has the letters in JIS X 0212, three bytes each.
        {"JapaneseEucJp", "LC_ALL", "ja_JP.EUC-JP", true, "\x8F\xAB\xA1", "\x8F\xAB\xAE", "\x8F\xAB\xAA",
         "\x8F\xAB\xB1"},
        {"RussianKoi8R", "LC_ALL", "ru_RU.KOI8-R", true, "a", "c", "a", "e"},
        {"PolishLatin2", "LC_ALL", "pl_PL.ISO-8859-2", true, "\xE1", "\xE7", "a", "\xE9"},
        // Named but not installed: the name says UTF-8, as it does to the terminal.
        {"MissingUtf8Locale", "LC_ALL", "en_US.UTF-8", true, utf8[0], utf8[1], utf8[2], utf8[3]},
        {"CharacterSetNameAlone", "LC_CTYPE", "UTF-8", true, utf8[0], utf8[1], utf8[2], utf8[3]},
        {"MissingOtherLocale", "LC_ALL", "no_SUCH.locale", true, asKept[0], asKept[1], asKept[2], asKept[3]},
    };
    return locales;
}
