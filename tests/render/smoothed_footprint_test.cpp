// The web layer's smoothed lines and points (src/web/smoothed_footprint.cpp) held against Mesa's
// own: each row of a table drawn by Mesa with GL_LINE_SMOOTH or GL_POINT_SMOOTH, as the program
// draws them, and through the web layer built natively, whose footprint triangles Mesa then
// draws plain, with the layer's own shaders (a point's disc discarded as the page discards it).
// Blending is off, as in the program, so a pixel either takes a colour or keeps the background:
// the two frames must be the same, pixel for pixel. Where two lines lie along one another with
// their depth sloping, the two depths are equal but for rounding, and which line keeps each
// pixel is the rounding's: the layer's triangles carry their depth through arithmetic of their
// own (snapped corners, a plane worked out again from them), so there the rows ask only that
// the same pixels are covered, and the count of pixels whose winner differs is printed.
#include <GL/osmesa.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "frame_probes.h"
#include "web/layer_state.h"
#include "web/immediate_mode.h"

namespace {

// Wider than high, so that a slip between the axes or the window's sides shows.
const int windowWidth = 96;
const int windowHeight = 64;

// A place in the window as it is seen: pixels from the left and from the top, and a depth from
// 0 (near) to 1 (far).
struct At {
    double x;
    double y;
    double depth = 0.5;
};

struct Colour {
    GLfloat rgb[3];
};

const Colour white{{1, 1, 1}};
const Colour red{{1, 0, 0}};
const Colour green{{0, 1, 0}};
const Colour blue{{0, 0, 1}};
const Colour yellow{{1, 1, 0}};
const Colour magenta{{1, 0, 1}};
const Colour cyan{{0, 1, 1}};

// One primitive, between glBegin and glEnd, in one colour.
struct Stroke {
    GLenum mode;
    Colour colour;
    std::vector<At> corners;
};

struct FootprintCase {
    std::string name;
    std::vector<Stroke> strokes;
    GLenum polygonMode = GL_FILL;
    // Lines lie along one another at depths equal but for rounding (see above).
    bool tiedAlongALength = false;
};

void PrintTo(const FootprintCase &footprintCase, std::ostream *out)
{
    *out << footprintCase.name;
}

Stroke line(At from, At to, Colour colour = white)
{
    return {GL_LINES, colour, {from, to}};
}

// A line of `length` pixels from `from`, at `degrees` counter-clockwise from the x axis as the
// window is seen (y grows downwards).
Stroke lineAt(At from, double degrees, double length, Colour colour = white)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    return line(from, {from.x + length * std::cos(radians), from.y - length * std::sin(radians), from.depth}, colour);
}

// Hundredths, for a row's name.
std::string hundredths(double value)
{
    return std::to_string(static_cast<int>(std::lround(value * 100)));
}

// The program's cube, turned as the mouse would leave it and seen through an orthographic view
// of `pixelsPerUnit`, centred in the window: its six faces as polygons, in the program's order.
std::vector<Stroke> turnedCube(double pixelsPerUnit, double aboutX, double aboutY, double aboutZ)
{
    const double corners[8][3] = {{-0.5, -0.5, -0.5}, {0.5, -0.5, -0.5}, {0.5, 0.5, -0.5}, {-0.5, 0.5, -0.5},
                                  {-0.5, -0.5, 0.5},  {0.5, -0.5, 0.5},  {0.5, 0.5, 0.5},  {-0.5, 0.5, 0.5}};
    const int faces[6][4] = {{0, 3, 2, 1}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}, {4, 5, 6, 7}, {0, 1, 5, 4}};
    const Colour colours[6] = {cyan, red, yellow, green, magenta, blue};
    const auto turn = [](double &a, double &b, double degrees) {
        const double radians = degrees * std::numbers::pi / 180.0;
        const double turnedA = a * std::cos(radians) - b * std::sin(radians);
        b = a * std::sin(radians) + b * std::cos(radians);
        a = turnedA;
    };
    std::vector<Stroke> cube;
    for (int face = 0; face < 6; ++face) {
        Stroke polygon{GL_POLYGON, colours[face], {}};
        for (const int corner : faces[face]) {
            double x = corners[corner][0], y = corners[corner][1], z = corners[corner][2];
            turn(x, y, aboutZ);
            turn(z, x, aboutY);
            turn(y, z, aboutX);
            // Nearer the viewer (larger z) is a smaller depth, as glOrtho gives it.
            polygon.corners.push_back(
                {windowWidth / 2.0 + x * pixelsPerUnit, windowHeight / 2.0 - y * pixelsPerUnit, 0.5 - z * 0.05});
        }
        cube.push_back(polygon);
    }
    return cube;
}

std::vector<FootprintCase> footprintCases()
{
    std::vector<FootprintCase> cases;
    // Round the circle, from starts that fall on and off the pixels' corners and centres.
    const double starts[][2] = {{48, 32}, {48.5, 32.5}, {48.25, 31.75}, {47.9, 32.3}, {48.61, 32.07}};
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const double *start = starts[(degrees / 5) % 5];
        cases.push_back({"LineAt" + std::to_string(degrees) + "Degrees", {lineAt({start[0], start[1]}, degrees, 25)}});
    }
    for (const double x : {0.0, 0.25, 0.5, 0.75}) {
        for (const double y : {0.0, 0.5, 0.9}) {
            cases.push_back(
                {"SubPixelStartX" + hundredths(x) + "Y" + hundredths(y), {lineAt({20 + x, 40 + y}, 23, 30)}});
        }
    }
    for (const double length : {0.1, 0.5, 0.9, 1.0, 1.5, 2.0, 3.7, 90.0}) {
        cases.push_back({"Length" + hundredths(length) + "Hundredths", {lineAt({3.3, 33.2}, 3, length)}});
    }
    cases.push_back({"NearlyHorizontalRising", {line({4.5, 30.2}, {91.5, 29.9})}});
    cases.push_back({"NearlyHorizontalFalling", {line({91.2, 12.5}, {4.7, 12.91})}});
    cases.push_back({"NearlyVerticalDown", {line({40.2, 3.5}, {40.45, 60.5})}});
    cases.push_back({"NearlyVerticalUp", {line({70.5, 61.2}, {70.3, 2.8})}});
    cases.push_back({"ExactlyHorizontalOnAPixelEdge", {line({10, 20}, {80, 20})}});
    cases.push_back({"ExactlyVerticalThroughPixelCentres", {line({30.5, 5}, {30.5, 55})}});
    cases.push_back({"ZeroLengthOnAPixelCorner", {line({50, 30}, {50, 30})}});
    cases.push_back({"ZeroLengthOffTheGrid", {line({50.3, 30.8}, {50.3, 30.8})}});
    for (const double x : {0.0, 0.3, 0.5, 0.9}) {
        for (const double y : {0.0, 0.5, 0.71}) {
            cases.push_back({"PointAtX" + hundredths(x) + "Y" + hundredths(y),
                             {{GL_POINTS, white, {{30 + x, 20 + y}, {60 + y, 40 + x}}}}});
        }
    }
    cases.push_back({"LineStrip", {{GL_LINE_STRIP, green, {{5.5, 5.2}, {40.1, 50.7}, {60, 10}, {90.3, 40.4}}}}});
    cases.push_back({"LineLoopTriangle", {{GL_LINE_LOOP, yellow, {{10.2, 10.7}, {80.6, 20.1}, {40.4, 55.5}}}}});
    cases.push_back({"LineLoopOfFourOffTheGrid",
                     {{GL_LINE_LOOP, cyan, {{20.13, 10.41}, {70.77, 12.02}, {72.5, 50.5}, {18.31, 49.9}}}}});
    cases.push_back(
        {"PolygonOutlined", {{GL_POLYGON, red, {{20.5, 50.5}, {75.2, 48.3}, {60, 8.8}, {25.1, 12}}}}, GL_LINE});
    cases.push_back(
        {"PolygonAsPoints", {{GL_POLYGON, red, {{20.5, 50.5}, {75.2, 48.3}, {60, 8.8}, {25.1, 12}}}}, GL_POINT});
    // Depths that tie at a point: the one drawn first keeps the pixel where the arithmetic gives
    // the second no smaller depth there, and the layer's depths must decide as Mesa's do.
    cases.push_back({"TheSameLineBothWaysAtOneDepth",
                     {line({8.3, 9.1}, {85.6, 50.2}, red), line({85.6, 50.2}, {8.3, 9.1}, green)}});
    cases.push_back(
        {"AnEdgeSeenEndOnMeetsAFrontEdge",
         {line({30.2, 30.2, 0.3}, {60.7, 30.2, 0.3}, red), line({30.2, 30.2, 0.3}, {30.6, 30.9, 0.7}, green)}});
    cases.push_back(
        {"AFrontEdgeMeetsAnEdgeSeenEndOn",
         {line({30.2, 30.2, 0.3}, {30.6, 30.9, 0.7}, green), line({60.7, 30.2, 0.3}, {30.2, 30.2, 0.3}, red)}});
    cases.push_back(
        {"TheAxesMeetAtTheirOriginTurned",
         {line({48.3, 32.1, 0.5}, {80.4, 40.6, 0.2}, red), line({48.3, 32.1, 0.5}, {40.2, 3.3, 0.45}, green),
          line({48.3, 32.1, 0.5}, {22.9, 50.8, 0.9}, blue)}});
    cases.push_back({"LinesCrossingAtOneDepth",
                     {line({5, 5, 0.2}, {90, 60, 0.8}, red), line({5, 60, 0.8}, {90, 5, 0.2}, green)},
                     GL_FILL,
                     true});
    // Depths that tie along a length: the rounding decides each pixel's winner.
    cases.push_back({"TheSameLineBothWaysSlopedInDepth",
                     {line({8.3, 9.1, 0.1}, {85.6, 50.2, 0.9}, red), line({85.6, 50.2, 0.9}, {8.3, 9.1, 0.1}, green)},
                     GL_FILL,
                     true});
    cases.push_back(
        {"TheSameSteepLineBothWaysSlopedInDepth",
         {line({40.7, 2.2, 0.8}, {52.1, 61.6, 0.2}, blue), line({52.1, 61.6, 0.2}, {40.7, 2.2, 0.8}, yellow)},
         GL_FILL,
         true});
    {
        // Two faces' outlines that share an edge along its length, as the cube's do.
        std::vector<Stroke> faces = {
            {GL_POLYGON, magenta, {{10.4, 50.2, 0.2}, {50.3, 55.9, 0.4}, {47.7, 12.1, 0.7}, {12.9, 9.3, 0.5}}},
            {GL_POLYGON, cyan, {{50.3, 55.9, 0.4}, {88.1, 49.4, 0.3}, {84.2, 14.4, 0.6}, {47.7, 12.1, 0.7}}}};
        cases.push_back({"OutlinedFacesShareAnEdgeSlopedInDepth", faces, GL_LINE, true});
    }
    // The program's own figure: at the start its outlines' shared edges are at one depth.
    cases.push_back({"TheCubeOutlined", turnedCube(24, 0, 0, 0), GL_LINE});
    cases.push_back({"TheCubesCornersTurned30_40_30", turnedCube(24, 30, 40, 30), GL_POINT});
    cases.push_back({"TheCubeOutlinedTurned30_40_30", turnedCube(24, 30, 40, 30), GL_LINE, true});
    cases.push_back({"TheCubeOutlinedTurned25_325_0", turnedCube(30, 25, 325, 0), GL_LINE, true});
    return cases;
}

// Where a window place is in clip coordinates, for both renderers alike.
void clipPosition(const At &at, GLfloat clip[3])
{
    clip[0] = static_cast<GLfloat>((at.x - windowWidth / 2.0) / (windowWidth / 2.0));
    clip[1] = static_cast<GLfloat>((windowHeight / 2.0 - at.y) / (windowHeight / 2.0));
    clip[2] = static_cast<GLfloat>(at.depth * 2 - 1);
}

// The calls a row makes, on Mesa's fixed-function GL or on the web layer.
struct DrawingCalls {
    void (*enable)(GLenum);
    void (*polygonMode)(GLenum, GLenum);
    void (*viewport)(GLint, GLint, GLsizei, GLsizei);
    void (*colour)(const GLfloat *);
    void (*begin)(GLenum);
    void (*vertex)(const GLfloat *);
    void (*end)();
};

const DrawingCalls mesaCalls{glEnable, glPolygonMode, glViewport, glColor3fv, glBegin, glVertex3fv, glEnd};
const DrawingCalls layerCalls{exemploWebEnable, exemploWebPolygonMode, exemploWebViewport, exemploWebColor3fv,
                              exemploWebBegin,  exemploWebVertex3fv,   exemploWebEnd};

// A renderer of its own: an OSMesa context with the window's depth buffer, and its pixels.
struct Renderer {
    OSMesaContext context = nullptr;
    std::vector<std::uint8_t> pixels;

    void open()
    {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        pixels.assign(std::size_t{windowWidth} * windowHeight * 4, 0);
    }

    // The row drawn as the program draws: the background black, the depth test on, smoothing on.
    void draw(const DrawingCalls &gl, const FootprintCase &row)
    {
        ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, windowWidth, windowHeight));
        gl.viewport(0, 0, windowWidth, windowHeight);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.enable(GL_DEPTH_TEST);
        gl.enable(GL_POINT_SMOOTH);
        gl.enable(GL_LINE_SMOOTH);
        gl.polygonMode(GL_FRONT_AND_BACK, row.polygonMode);
        for (const Stroke &stroke : row.strokes) {
            gl.colour(stroke.colour.rgb);
            gl.begin(stroke.mode);
            for (const At &at : stroke.corners) {
                GLfloat clip[3];
                clipPosition(at, clip);
                gl.vertex(clip);
            }
            gl.end();
        }
        glFinish();
    }

    // Top row first, as the window is seen (OSMesa keeps the bottom row first).
    Capture frame() const
    {
        std::vector<std::uint32_t> seen;
        for (int y = windowHeight - 1; y >= 0; --y) {
            for (int x = 0; x < windowWidth; ++x) {
                const std::size_t at = static_cast<std::size_t>(y * windowWidth + x) * 4;
                seen.push_back(std::uint32_t{pixels[at]} << 16 | std::uint32_t{pixels[at + 1]} << 8 | pixels[at + 2]);
            }
        }
        return Capture(windowWidth, windowHeight, std::move(seen));
    }
};

// The Mesa whose smoothed lines the layer is held to here: the release decides how it finds a
// line's direction (smoothed_footprint.h). Debian 12 has Mesa 22, Debian 13 Mesa 25; the suite
// takes the division for any Mesa from 25 on.
LineDirection directionOfThisMesa()
{
    const auto *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    int major = 0;
    const char *mesa = version == nullptr ? nullptr : std::strstr(version, "Mesa ");
    if (mesa != nullptr)
        major = std::atoi(mesa + 5);
    return major >= 25 ? LineDirection::fromLength : LineDirection::fromAngle;
}

}  // namespace

class SmoothedFootprint : public ::testing::TestWithParam<FootprintCase> {
protected:
    static void SetUpTestSuite()
    {
        mesa.open();
        layer.open();
        resetWebLayer();
    }

    static void TearDownTestSuite()
    {
        for (Renderer *renderer : {&mesa, &layer})
            OSMesaDestroyContext(renderer->context);
        resetWebLayer();
    }

    static Renderer mesa;
    static Renderer layer;
};

Renderer SmoothedFootprint::mesa;
Renderer SmoothedFootprint::layer;

TEST_P(SmoothedFootprint, CoversThePixelsMesaCovers)
{
    ASSERT_NE(mesa.context, nullptr);
    ASSERT_NE(layer.context, nullptr);
    const FootprintCase &row = GetParam();
    mesa.draw(mesaCalls, row);
    webLayer.lineDirection = directionOfThisMesa();
    layer.draw(layerCalls, row);
    EXPECT_FALSE(webLayer.errorSeen[static_cast<std::size_t>(LayerError::shaderNotBuilt)])
        << "the shaders did not build";

    const Capture byMesa = mesa.frame();
    const Capture byLayer = layer.frame();
    // Pixels one covers and the other does not, and pixels both cover in different colours.
    int uncovered = 0;
    int otherColour = 0;
    std::ostringstream places;
    for (int y = 0; y < windowHeight; ++y) {
        for (int x = 0; x < windowWidth; ++x) {
            const Rgb mesaColour = byMesa.at(x, y);
            const Rgb layerColour = byLayer.at(x, y);
            if (mesaColour == layerColour)
                continue;
            const bool bothCovered = !(mesaColour == colour::black) && !(layerColour == colour::black);
            if (bothCovered && row.tiedAlongALength) {
                ++otherColour;
                continue;
            }
            if (++uncovered <= 8)
                places << " (" << x << ", " << y << "): Mesa " << describe(mesaColour) << ", the layer "
                       << describe(layerColour) << ";";
        }
    }
    EXPECT_EQ(uncovered, 0) << "pixels differ, among them" << places.str();
    if (row.tiedAlongALength) {
        RecordProperty("tiedPixelsWonByTheOtherLine", otherColour);
        std::printf("%d pixels of lines tied along their length went to the other line\n", otherColour);
    }
    if (HasFailure()) {
        const std::string stem = ::testing::TempDir() + "footprint-" + row.name;
        saveAsPpm(byMesa, stem + ".mesa.ppm");
        saveAsPpm(byLayer, stem + ".layer.ppm");
        std::printf("Frames written to %s.mesa.ppm and %s.layer.ppm\n", stem.c_str(), stem.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SmoothedFootprint, ::testing::ValuesIn(footprintCases()),
                         [](const ::testing::TestParamInfo<FootprintCase> &tested) { return tested.param.name; });
