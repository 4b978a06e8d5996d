// The console set-up, the help text, and the writing of text beyond ASCII, which the help and
// the key echoes share. Text is kept in Windows-1252 and written in the encoding the console
// shows: on Unix, the terminal's character set; on Windows, the console's own code page.
#include "console/console.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "console/text_encoding.h"

#if defined(_WIN32)
#include <windows.h>
#elif !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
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

static ConsoleEncoding consoleEncoding = ConsoleEncoding::windows1252;

#if defined(_WIN32)

// Windows' C library has no line buffering (_IOLBF buffers fully there), so standard
// output goes unbuffered: every line still reaches a pipe as soon as it is written.
static const int lineBuffering = _IONBF;

// A console gets the text from us directly, in its own code page or as wide characters.
// Through the C library the bytes would meet a conversion of its own on the way (Wine's
// reads them as Latin-1), and on code page 850 or 65001 a letter would come out wrong.
static bool textGoesToConsole = false;

void openClosedStandardStreams()
{
    // A handle Windows did not give the program is no number another file could take.
}

static ConsoleEncoding chooseEncoding()
{
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    textGoesToConsole = GetConsoleMode(output, &mode) != 0;
    return encodingForWindows(textGoesToConsole, textGoesToConsole ? GetConsoleOutputCP() : 0);
}

// The console gets the CR LF that the C library's text mode gives every other line.
template <typename Text>
static Text withCarriageReturns(const Text &text)
{
    Text out;
    for (const auto character : text) {
        if (character == '\n')
            out += '\r';
        out += character;
    }
    return out;
}

void writeConsoleText(std::string_view windows1252Text)
{
    if (!textGoesToConsole) {
        const std::string bytes = encodeText(windows1252Text, consoleEncoding);
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        return;
    }
    // Straight to the console, so whatever printf has buffered must go first.
    std::fflush(stdout);
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (consoleEncoding == ConsoleEncoding::wideCharacters) {
        const std::wstring wide = withCarriageReturns(widenText(windows1252Text));
        WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    } else {
        const std::string bytes = withCarriageReturns(encodeText(windows1252Text, consoleEncoding));
        WriteConsoleA(console, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
}

#else

static const int lineBuffering = _IOLBF;

#if defined(__EMSCRIPTEN__)

void openClosedStandardStreams()
{
    // The page's console is no file descriptor that anything else could take.
}

// The page decodes every line the program writes as UTF-8.
static ConsoleEncoding chooseEncoding()
{
    return ConsoleEncoding::utf8;
}

// UTF-8 needs no conversion of the terminal's own.
static const CharacterEncoder inTerminalCharset;

#else

// The conversion to the terminal's character set, for the sets that only it can write.
static iconv_t toTerminalCharset = reinterpret_cast<iconv_t>(-1);

void openClosedStandardStreams()
{
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, the ones below being open by now.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0 && null != stream) {
            dup2(null, stream);
            close(null);
        }
    }
}

static ConsoleEncoding chooseEncoding()
{
    // The environment's character type is taken only to read the terminal's character set.
    // The program's locale goes back to "C" before GLUT starts: freeglut reads a key with
    // X's XLookupString, which gives its text in the program's locale, and hands over its
    // first byte. In "C" that is the key's Latin-1 letter; in a UTF-8 locale it would be the
    // first byte of its UTF-8 text, and in EUC-JP or KOI8-R there would be none. Numbers keep
    // their decimal point too.
    if (std::setlocale(LC_CTYPE, "") == nullptr)
        return encodingForLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    const ConsoleEncoding encoding = encodingForCodeset(codeset.c_str());
    if (encoding == ConsoleEncoding::localeCharset) {
        if (toTerminalCharset != reinterpret_cast<iconv_t>(-1))
            iconv_close(toTerminalCharset);
        toTerminalCharset = iconv_open(codeset.c_str(), "WCHAR_T");
    }
    return encoding;
}

static std::optional<std::string> inTerminalCharset(char32_t character)
{
    if (toTerminalCharset == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    wchar_t wide = static_cast<wchar_t>(character);
    char bytes[16];
    char *from = reinterpret_cast<char *>(&wide);
    char *to = bytes;
    std::size_t fromLeft = sizeof wide;
    std::size_t toLeft = sizeof bytes;
    // From the initial shift state, and back to it after the character.
    iconv(toTerminalCharset, nullptr, nullptr, nullptr, nullptr);
    if (iconv(toTerminalCharset, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
        iconv(toTerminalCharset, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(bytes, sizeof bytes - toLeft);
}

#endif

void writeConsoleText(std::string_view windows1252Text)
{
    const std::string bytes = encodeText(windows1252Text, consoleEncoding, inTerminalCharset);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

#endif

void configureConsole()
{
    // A pipe or a file would otherwise get block buffering, and lines would arrive late
    // or be lost when the program is ended from outside.
    std::setvbuf(stdout, nullptr, lineBuffering, BUFSIZ);
    consoleEncoding = chooseEncoding();
}

void printHelp()
{
    for (const char *line : helpLines)
        writeConsoleText(line);
}
