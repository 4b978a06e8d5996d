// The console: the help text's exact bytes in either character set, numbers that keep
// their decimal point, and lines that survive the program being killed.
#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console_capture.h"
#include "expected_help.h"

namespace {

const std::string helpInWindows1252 = expectedHelp(false);
const std::string helpInUtf8 = expectedHelp(true);

struct LocaleCase {
    const char *variable;
    const char *value;
    const std::string *help;
};

class Console : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        unsetenv("LANG");
        setenv(GetParam().variable, GetParam().value, 1);
    }

    void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

TEST_P(Console, HelpIsWrittenInTheTerminalsCharacterSet)
{
    ConsoleCapture console;
    configureConsole();
    printHelp();

    EXPECT_EQ(console.text(), *GetParam().help);
}

TEST_P(Console, NumbersKeepTheDecimalPoint)
{
    configureConsole();

    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%f", 4.0);
    EXPECT_STREQ(number, "4.000000");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, Console,
    ::testing::Values(LocaleCase{"LC_ALL", "C.UTF-8", &helpInUtf8}, LocaleCase{"LC_CTYPE", "C.UTF-8", &helpInUtf8},
                      LocaleCase{"LANG", "C.UTF-8", &helpInUtf8}, LocaleCase{"LC_ALL", "C", &helpInWindows1252},
                      LocaleCase{"LC_ALL", "POSIX", &helpInWindows1252},
                      LocaleCase{"LC_ALL", "no_SUCH.locale", &helpInWindows1252}),
    [](const ::testing::TestParamInfo<LocaleCase> &info) {
        std::string name = std::string(info.param.variable) + "_" + info.param.value;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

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
