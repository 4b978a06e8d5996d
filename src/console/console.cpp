// The help text, and the console set-up that every platform shares. How the standard streams
// are opened and how text reaches the console is each platform's own, in console_posix.cpp,
// console_windows.cpp or console_web.cpp, whichever the build takes.
#include "console/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdio>

#include "console/console_platform.h"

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

void configureConsole()
{
    // A pipe or a file would otherwise get block buffering, and lines would arrive late
    // or be lost when the program is ended from outside. With a valid mode, before anything
    // is written, setvbuf does not fail.
    static_cast<void>(std::setvbuf(stdout, nullptr, lineBufferingMode(), BUFSIZ));
    chooseConsoleEncoding();
}

// printf's own form, so that the compiler checks each format against its values (console.h).
void printToConsole(const char *format, ...)  // NOLINT(cert-dcl50-cpp)
{
    // The program's lines are short; one longer than this keeps what fits.
    char line[128];
    std::va_list values;
    va_start(values, format);
    const int length = formatConsoleLine(line, sizeof line, format, values);
    va_end(values);
    if (length > 0)
        writeConsoleText(std::string_view(line, std::min(static_cast<std::size_t>(length), sizeof line - 1)));
}

void printHelp()
{
    for (const char *line : helpLines)
        writeConsoleText(line);
}
