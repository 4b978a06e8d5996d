// The console: the help text's exact bytes and the letters beyond ASCII in each console's
// character set, the program's own locale left as C, and lines that survive the program
// being killed.
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console_capture.h"
#include "console_locales.h"

namespace {

class Console : public ::testing::TestWithParam<ConsoleLocale> {
protected:
    void SetUp() override
    {
        if (GetParam().generated && std::string(EXEMPLO_TEST_LOCALES).empty())
            GTEST_SKIP() << "needs the tests' own locales, which are generated from Debian's locales package "
                            "(not installed)";
        for (const char *variable : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"})
            unsetenv(variable);
        if (GetParam().value != nullptr)
            setenv(GetParam().variable, GetParam().value, 1);
        if (GetParam().generated)
            setenv("LOCPATH", EXEMPLO_TEST_LOCALES, 1);
    }

    void TearDown() override
    {
        unsetenv("LOCPATH");
        std::setlocale(LC_ALL, "C");
    }
};

TEST_P(Console, HelpIsWrittenInTheTerminalsCharacterSet)
{
    ConsoleCapture console;
    configureConsole();
    printHelp();

    EXPECT_EQ(console.text(), GetParam().help());
}

TEST_P(Console, LettersBeyondAsciiAreWrittenAsTheConsoleShowsThem)
{
    ConsoleCapture console;
    configureConsole();
    writeConsoleText("\xE7\xE9\xE3\n");

    const ConsoleLocale &locale = GetParam();
    EXPECT_EQ(console.text(), locale.cCedilla + locale.eAcute + locale.aTilde + "\n");
}

TEST_P(Console, TheProgramsOwnLocaleStaysC)
{
    configureConsole();

    // GLUT's keyboard lookup gives Latin-1 bytes in the C locale, and numbers keep their point.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%f", 4.0);
    EXPECT_STREQ(number, "4.000000");
}

INSTANTIATE_TEST_SUITE_P(Locales, Console, ::testing::ValuesIn(consoleLocales()),
                         [](const ::testing::TestParamInfo<ConsoleLocale> &tested) { return tested.param.name; });

TEST(ConsoleDeathTest, EveryLineIsOutBeforeTheProgramIsKilled)
{
    const std::string path = ::testing::TempDir() + "killed-console.txt";
    EXPECT_EXIT(
        {
            // A fresh stream, as at start-up: buffering can only be chosen before first use.
            std::freopen(path.c_str(), "w", stdout);
            configureConsole();
            std::printf("Carregou na tecla p\n");
            std::printf("4.000000\n");
            std::raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(readFile(path), "Carregou na tecla p\n4.000000\n");
}

}  // namespace
