// The probes of the default frame, shared by every test that expects to see it again:
// after F2, in a larger window, after a reshape that had nothing to go on.
#include "default_frame.h"

std::vector<Probe> defaultFrameProbes()
{
    return {
        // Central cube, one unit: the magenta front face covers pixels 180..219 both ways.
        {"front face, upper left", 190, 190, pixel, {magenta}},
        {"front face, lower right", 212, 212, pixel, {magenta}},
        {"front face, inside its left edge", 181, 190, pixel, {magenta}},
        {"left of the cube", 178, 190, pixel, {black}},
        {"front face, inside its right edge", 218, 190, pixel, {magenta}},
        {"right of the cube", 221, 190, pixel, {black}},
        {"front face, inside its top edge", 190, 181, pixel, {magenta}},
        {"above the cube", 190, 178, pixel, {black}},
        {"front face, inside its bottom edge", 190, 218, pixel, {magenta}},
        {"below the cube", 190, 221, pixel, {black}},
        // The small Z cube, nearest the viewer, shows its own magenta front over the centre.
        {"small Z cube", 200, 200, pixel, {magenta}},

        // Big triad, four units: X along the row boundary y = 200, Y along the column boundary x = 200.
        {"X axis near the cube", 230, 200, rowPair, {red}},
        {"X axis half way", 280, 200, rowPair, {red}},
        {"X axis near its tip", 345, 200, rowPair, {red}},
        {"above the X axis", 280, 196, pixel, {black}},
        {"below the X axis", 280, 203, pixel, {black}},
        {"Y axis near the cube", 200, 170, columnPair, {green}},
        {"Y axis half way", 200, 120, columnPair, {green}},
        {"Y axis near its tip", 200, 55, columnPair, {green}},
        {"left of the Y axis", 196, 120, pixel, {black}},
        {"right of the Y axis", 203, 120, pixel, {black}},
        // Nothing may be lit past a tip, on either side of the boundary.
        {"past the X cube, upper row", 372, 199, pixel, {black}},
        {"past the X cube, lower row", 372, 200, pixel, {black}},
        {"past the Y cube, left column", 199, 28, pixel, {black}},
        {"past the Y cube, right column", 200, 28, pixel, {black}},

        // Small X cube, 0.3 units = 12 pixels, at (4, 0): pixels 354..365 by 194..205.
        {"X cube centre", 360, 200, pixel, {magenta}},
        {"X cube, inside its left edge", 355, 196, pixel, {magenta}},
        {"left of the X cube", 352, 196, pixel, {black}},
        {"X cube, inside its right edge", 364, 196, pixel, {magenta}},
        {"right of the X cube", 367, 196, pixel, {black}},
        {"X cube, inside its top edge", 363, 195, pixel, {magenta}},
        {"above the X cube", 363, 192, pixel, {black}},
        {"X cube, inside its bottom edge", 363, 204, pixel, {magenta}},
        {"below the X cube", 363, 207, pixel, {black}},

        // Small Y cube at (0, 4): pixels 194..205 by 34..45.
        {"Y cube centre", 200, 40, pixel, {magenta}},
        {"Y cube, inside its left edge", 195, 36, pixel, {magenta}},
        {"left of the Y cube", 192, 36, pixel, {black}},
        {"Y cube, inside its right edge", 204, 36, pixel, {magenta}},
        {"right of the Y cube", 207, 36, pixel, {black}},
        {"Y cube, inside its top edge", 196, 35, pixel, {magenta}},
        {"above the Y cube", 196, 32, pixel, {black}},
        {"Y cube, inside its bottom edge", 196, 44, pixel, {magenta}},
        {"below the Y cube", 196, 47, pixel, {black}},

        // Corner triad, half a unit long, from (-3, -3): pixel corner (80, 320).
        {"corner X axis", 85, 320, rowPair, {red}},
        {"corner X axis near its tip", 97, 320, rowPair, {red}},
        {"past the corner X axis, upper row", 103, 319, pixel, {black}},
        {"past the corner X axis, lower row", 103, 320, pixel, {black}},
        {"corner Y axis", 80, 315, columnPair, {green}},
        {"corner Y axis near its tip", 80, 303, columnPair, {green}},
        {"past the corner Y axis, left column", 79, 297, pixel, {black}},
        {"past the corner Y axis, right column", 80, 297, pixel, {black}},

        {"empty upper left", 50, 50, pixel, {black}},
        {"empty lower right", 350, 350, pixel, {black}},
        {"empty left of the figure", 100, 200, pixel, {black}},
    };
}
