// Writes the program's first frame, drawn by Mesa off-screen in the 400 x 400 window, as a
// binary PPM: the picture the desktop icons are made from (scripts/make-icons.sh).
#include <GL/osmesa.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/startup.h"
#include "render/frame.h"
#include "render/projection.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ppm\n", argv[0]);
        return 2;
    }
    const int size = 400;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    if (context == nullptr || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, size, size)) {
        std::fprintf(stderr, "%s: OSMesa gave no context\n", argv[0]);
        return 1;
    }
    // As at start-up: the GL state and the scene's defaults, the window's size, one frame.
    initRendering();
    reshape(size, size);
    display();

    std::FILE *file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", size, size);
    // OSMesa keeps the bottom row first; the picture starts with the top one.
    for (int row = size - 1; row >= 0; --row) {
        for (int column = 0; column < size; ++column)
            std::fwrite(&pixels[(static_cast<std::size_t>(row) * size + column) * 4], 1, 3, file);
    }
    const bool written = std::fclose(file) == 0;
    OSMesaDestroyContext(context);
    return written ? 0 : 1;
}
