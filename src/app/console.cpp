// The console set-up and the help text, which is kept in Windows-1252 and written as
// UTF-8 where the terminal's character set is UTF-8.
#include "app/console.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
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

static bool helpInUtf8 = false;

static bool characterSetIsUtf8()
{
#if defined(_WIN32)
    const char *name = std::setlocale(LC_CTYPE, nullptr);
    return name != nullptr && (std::strstr(name, "UTF-8") != nullptr || std::strstr(name, "utf8") != nullptr);
#else
    const char *codeset = nl_langinfo(CODESET);
    return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
#endif
}

// The help's accented letters all lie where Windows-1252 and Latin-1 agree (0xA0-0xFF),
// so each is the code point of the same number, two bytes in UTF-8.
static void writeAsUtf8(const char *line)
{
    for (const unsigned char *byte = reinterpret_cast<const unsigned char *>(line); *byte != 0; ++byte) {
        if (*byte < 0x80) {
            std::putchar(*byte);
        } else {
            std::putchar(0xC0 | (*byte >> 6));
            std::putchar(0x80 | (*byte & 0x3F));
        }
    }
}

void configureConsole()
{
    // A pipe or a file would otherwise get block buffering, and lines would arrive late
    // or be lost when a signal ends the program.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    // Only the character set: numbers keep "." as the decimal separator.
    std::setlocale(LC_CTYPE, "");
    helpInUtf8 = characterSetIsUtf8();
}

void printHelp()
{
    for (const char *line : helpLines) {
        if (helpInUtf8)
            writeAsUtf8(line);
        else
            std::fputs(line, stdout);
    }
}
