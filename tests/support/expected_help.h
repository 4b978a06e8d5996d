// The help text as the console must show it, in UTF-8 or in Windows-1252, or with its three
// accented letters as any console's character set writes them, for the tests that read it from
// the handlers and from the running program. The browser's suite reads expectedHelp's text
// from this file too (tests/web/expected.mjs), so its form stays as it is.
#pragma once

#include <string>
#include <utility>

inline std::string expectedHelp(bool utf8)
{
    const std::string aAcute = utf8 ? "\xC3\xA1" : "\xE1";
    const std::string cCedilla = utf8 ? "\xC3\xA7" : "\xE7";
    const std::string aTilde = utf8 ? "\xC3\xA3" : "\xE3";
    // clang-format off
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
    // clang-format on
}

// The help with every á, ç and ã written as the given bytes.
inline std::string helpWithLetters(const std::string &aAcute, const std::string &cCedilla, const std::string &aTilde)
{
    std::string help = expectedHelp(true);
    for (const auto &[utf8, bytes] :
         {std::pair<std::string, std::string>{"\xC3\xA1", aAcute}, {"\xC3\xA7", cCedilla}, {"\xC3\xA3", aTilde}}) {
        for (std::size_t at = help.find(utf8); at != std::string::npos; at = help.find(utf8, at + bytes.size()))
            help.replace(at, utf8.size(), bytes);
    }
    return help;
}
