// The console: the help text's exact bytes in either character set, numbers that keep
// their decimal point, and lines that survive the program being killed.
#include <cctype>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/console.h"
#include "console_capture.h"

namespace {

// The help with its three accented letters spelt as the given bytes.
std::string helpWith(const std::string &aAcute, const std::string &cCedilla, const std::string &aTilde)
{
    // Every other byte of the help is ASCII, so the character sets differ only where the three
    // arguments go. The text must match printHelp's output byte for byte, including the spaces
    // before some newlines.
    return "\n\nDesenho de um quadrado\n"
           "h,H - Ajuda \n"
           "F1  - Reiniciar \n"
           "F2  - Poligono Fill \n"
           "F3  - Poligono Line \n"
           "F4  - Poligono Point \n"
           "+   - Aumentar tamanho dos Cubos\n"
           "-   - Diminuir tamanho dos Cubos\n"
           "i,I - Reiniciar Vari" + aAcute + "veis\n"
           "p,p - Iniciar/Parar movimento dos cubinhos\n"
           "ESC - Sair\n"
           "teclas do rato para iniciar/parar rota" + cCedilla + aTilde + "o e alternar eixos\n";
}

// Windows-1252 keeps each accented letter as one byte; UTF-8 keeps each as two.
const std::string helpInWindows1252 = helpWith("\xE1", "\xE7", "\xE3");
const std::string helpInUtf8 = helpWith("\xC3\xA1", "\xC3\xA7", "\xC3\xA3");

// One environment variable set to one value, and the help expected once the console is configured
// under it.
struct LocaleCase {
    const char *variable;
    const char *value;
    const std::string *help;
};

class Console : public ::testing::TestWithParam<LocaleCase> {
protected:
    // All three variables are cleared first so that only the parameter's variable decides.
    // Otherwise the runner's own LANG or LC_ALL could take over, since LC_ALL outranks LC_CTYPE
    // and LANG.
    void SetUp() override
    {
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        unsetenv("LANG");
        setenv(GetParam().variable, GetParam().value, 1);
    }

    // Puts the process back in the C locale, so that whatever locale a test left set does not
    // reach the next one.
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

    // The numeric locale must stay C after configureConsole, so %f writes a point rather than a
    // comma.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char number[16];
    std::snprintf(number, sizeof number, "%f", 4.0);
    EXPECT_STREQ(number, "4.000000");
}

// C.UTF-8, set through any of the three variables, gives UTF-8. C, POSIX and a locale that is not
// installed all give the Windows-1252 bytes.
INSTANTIATE_TEST_SUITE_P(
    Locales, Console,
    ::testing::Values(LocaleCase{"LC_ALL", "C.UTF-8", &helpInUtf8}, LocaleCase{"LC_CTYPE", "C.UTF-8", &helpInUtf8},
                      LocaleCase{"LANG", "C.UTF-8", &helpInUtf8}, LocaleCase{"LC_ALL", "C", &helpInWindows1252},
                      LocaleCase{"LC_ALL", "POSIX", &helpInWindows1252},
                      LocaleCase{"LC_ALL", "no_SUCH.locale", &helpInWindows1252}),
    [](const ::testing::TestParamInfo<LocaleCase> &info) {
        // gtest names allow only letters, digits and underscores, so every other character becomes
        // '_'. For example, LC_ALL with C.UTF-8 gives "LC_ALL_C.UTF-8", which becomes
        // "LC_ALL_C_UTF_8".
        std::string name = std::string(info.param.variable) + "_" + info.param.value;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(ConsoleDeathTest, EveryLineIsOutBeforeTheProgramIsKilled)
{
    const std::string path = ::testing::TempDir() + "killed-console.txt";
    // The child writes to a file and then dies by SIGKILL, which flushes nothing. The two lines
    // reach the file only if configureConsole made stdout write them out as they are printed.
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
    // Read in the parent, after the child is gone: both lines, in order, and nothing else.
    EXPECT_EQ(readFile(path), "Carregou na tecla p\n4.000000\n");
}

}  // namespace
