// A frame of the scene drawn by Mesa into memory, read back with the probes that the
// end-to-end suites use (tests/support/frame_probes.h), in window coordinates: x to the
// right and y down from the top edge, as the window is seen.
#pragma once

#include <GL/osmesa.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame_probes.h"

class OffscreenFrame : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes the context current on a fresh w x h buffer and tells the program the size,
    // as GLUT does when a window appears or is resized.
    void openWindow(int w, int h);
    void drawFrame();

    // The frame as drawn so far, top row first.
    Capture frame() const;
    ViewMap view() const { return ViewMap(width, height); }
    // What the scene's defaults show, placed in this window (tests/data/default_frame_probes.txt).
    std::vector<Probe> defaultFrameProbes() const;
    void expectProbes(const std::vector<Probe> &probes) const;

    int width = 0;
    int height = 0;

private:
    OSMesaContext context = nullptr;
    std::vector<std::uint8_t> buffer;
};
