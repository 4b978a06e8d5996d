// The help text as the console must show it, for the tests that read it from the handlers and
// from the running program: with its three accented letters as a console's character set
// writes them, UTF-8 and Windows-1252 being the usual two.
#pragma once

#include <string>

inline std::string helpWithLetters(const std::string &aAcute, const std::string &cCedilla, const std::string &aTilde)
{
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

inline std::string expectedHelp(bool utf8)
{
    return utf8 ? helpWithLetters("\xC3\xA1", "\xC3\xA7", "\xC3\xA3") : helpWithLetters("\xE1", "\xE7", "\xE3");
}
