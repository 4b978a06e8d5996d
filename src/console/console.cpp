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
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cwchar>
#if defined(__APPLE__)
#include <xlocale.h>
#endif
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

// UTF-8 needs no locale to encode it.
static const CharacterEncoder inConsoleLocale;

#else

// The terminal's locale, kept for the character sets that only it can encode.
static locale_t consoleLocale = static_cast<locale_t>(0);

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
    // The terminal's character set is read from a locale object of its own: the program's
    // locale stays "C", so that GLUT's X keyboard lookup gives every key its Latin-1 byte
    // (in a UTF-8 locale it would give the first byte of the key's UTF-8 text) and numbers
    // keep their decimal point.
    const locale_t terminal = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (terminal == static_cast<locale_t>(0))
        return encodingForLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    const ConsoleEncoding encoding = encodingForCodeset(nl_langinfo_l(CODESET, terminal));
    if (consoleLocale != static_cast<locale_t>(0))
        freelocale(consoleLocale);
    consoleLocale = terminal;
    return encoding;
}

static std::optional<std::string> inConsoleLocale(char32_t character)
{
    const locale_t programs = uselocale(consoleLocale);
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    uselocale(programs);
    if (length == static_cast<std::size_t>(-1))
        return std::nullopt;
    return std::string(bytes, length);
}

#endif

void writeConsoleText(std::string_view windows1252Text)
{
    const std::string bytes = encodeText(windows1252Text, consoleEncoding, inConsoleLocale);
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
