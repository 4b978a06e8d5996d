// Writes a frame of the program, drawn by Mesa off-screen in the 400 x 400 window, as a
// binary PPM. With the output alone it is the first frame, the picture the desktop icons are
// made from (scripts/make-icons.sh, through scripts/draw-frame.sh). Given the figure's three angles and a number of
// ticks, it is the frame after turning the figure so and letting the small cubes slide that many ticks: the scene's
// picture in docs/architecture.md (scripts/make-scene-picture.sh).
#include <GL/osmesa.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/startup.h"
#include "render/frame.h"
#include "render/projection.h"
#include "scene/animation.h"
#include "scene/scene_state.h"

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 6) {
        std::fprintf(stderr, "usage: %s OUTPUT.ppm [ANGLE_X ANGLE_Y ANGLE_Z TICKS]\n", argv[0]);
        return 2;
    }
    const int size = 400;
    OSMesaContext context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    if (context == nullptr || !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, size, size)) {
        std::fprintf(stderr, "%s: OSMesa gave no context\n", argv[0]);
        return 1;
    }
    // As at start-up: the GL state and the scene's defaults, the window's size.
    initRendering();
    reshape(size, size);
    if (argc == 6) {
        for (int axis = 0; axis < 3; ++axis)
            sceneState.rotationAngles[axis] = std::strtof(argv[2 + axis], nullptr);
        // The small cubes' ticks, as the clock gives them once p is pressed; their trace
        // lines go to standard output as the program's do.
        sceneState.smallCubesMoving = true;
        for (long tick = std::strtol(argv[5], nullptr, 10); tick > 0; --tick)
            timerTick(0);
    }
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
            std::fwrite(&pixels[static_cast<std::size_t>(row * size + column) * 4], 1, 3, file);
    }
    const bool written = std::fclose(file) == 0;
    OSMesaDestroyContext(context);
    return written ? 0 : 1;
}
