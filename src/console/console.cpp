// The console set-up and the help text, which start-up and the h key both write. The help
// is kept in Windows-1252 and written in the encoding the console shows: on Unix, UTF-8 where
// the terminal's character set is UTF-8; on Windows, the console's own code page.
#include "console/console.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "console/text_encoding.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <langinfo.h>
#endif

static const char *const helpLines[] = {
    "\n\nDesenho de um quadrado\n",
    "h,H - Ajuda \n",
    "F1  - Reiniciar \n",
    "F2  - Poligono Fill \n",
    "F3  - Poligono Line \n",
    "F4  - Poligono Point \n",
    "+   - Aumentar tamanho dos Cubos\n",
    "-   - Diminuir tamanho dos Cubos\n",
    "i,I - Reiniciar Vari\xE1veis\n",
    "p,p - Iniciar/Parar movimento dos cubinhos\n",
    "ESC - Sair\n",
    "teclas do rato para iniciar/parar rota\xE7\xE3o e alternar eixos\n",
};

static HelpEncoding helpEncoding = HelpEncoding::windows1252;

#if defined(_WIN32)

// Windows' C library has no line buffering (_IOLBF buffers fully there), so standard
// output goes unbuffered: every line still reaches a pipe as soon as it is written.
static const int lineBuffering = _IONBF;

// A console gets the help from us directly, in its own code page or as wide characters.
// Through the C library the bytes would meet a conversion of its own on the way (Wine's
// reads them as Latin-1), and on code page 850 or 65001 a letter would come out wrong.
static bool helpGoesToConsole = false;

static HelpEncoding chooseHelpEncoding()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    helpGoesToConsole = GetConsoleMode(output, &mode) != 0;
    return helpEncodingForWindows(helpGoesToConsole, helpGoesToConsole ? GetConsoleOutputCP() : 0);
}

// The console gets the CR LF that the C library's text mode gives every other line.
template <typename Text>
static Text withCarriageReturns(const Text &line)
{
    Text out;
    for (const auto character : line) {
        if (character == '\n')
            out += '\r';
        out += character;
    }
    return out;
}

static void writeHelpLine(const char *line)
{
    if (!helpGoesToConsole) {
        std::fputs(encodeLine(line, helpEncoding).c_str(), stdout);
        return;
    }
    // Straight to the console, so whatever printf has buffered must go first.
    std::fflush(stdout);
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (helpEncoding == HelpEncoding::wideCharacters) {
        const std::wstring wide = withCarriageReturns(widenLine(line));
        WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        const std::string bytes = withCarriageReturns(encodeLine(line, helpEncoding));
        WriteConsoleA(console, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

#else

static const int lineBuffering = _IOLBF;

static HelpEncoding chooseHelpEncoding()
{
    // Only the character set: numbers keep "." as the decimal separator.
    std::setlocale(LC_CTYPE, "");
    const char *codeset = nl_langinfo(CODESET);
    const bool utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    return utf8 ? HelpEncoding::utf8 : HelpEncoding::windows1252;
}

static void writeHelpLine(const char *line)
{
    std::fputs(encodeLine(line, helpEncoding).c_str(), stdout);
}

#endif

void configureConsole()
{
    // A pipe or a file would otherwise get block buffering, and lines would arrive late
    // or be lost when the program is ended from outside.
    std::setvbuf(stdout, nullptr, lineBuffering, BUFSIZ);
    helpEncoding = chooseHelpEncoding();
}

void printHelp()
{
    for (const char *line : helpLines)
        writeHelpLine(line);
}
