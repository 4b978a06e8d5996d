// The web layer's errors, built natively: each said once on standard error (the browser's
// console in the page), however often it comes again, and the layer going on as GL goes on
// after the same error. A shader that does not build is the browser suite's case, where WebGL
// can be made to refuse one.
#include <GL/osmesa.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "web/immediate_mode.h"
#include "web/layer_state.h"
#include "web/matrix_stacks.h"

namespace {

bool seen(LayerError error)
{
    return webLayer.errorSeen[static_cast<std::size_t>(error)];
}

struct ErrorCase {
    const char *name;
    LayerError error;
    // What the layer says, in full.
    const char *said;
    // The calls that make the error three times over, and what must hold after them as GL
    // leaves it.
    std::function<void()> makeIt;
    std::function<void()> afterwards;
};

void PrintTo(const ErrorCase &errorCase, std::ostream *out)
{
    *out << errorCase.name;
}

const GLfloat scaled[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};

void expectTop(GLenum stack, const GLfloat (&expected)[16])
{
    const GLfloat *top = exemploWebTopMatrix(stack);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], top[i]) << "element " << i;
}

void pushes(int count)
{
    for (int i = 0; i < count; ++i)
        exemploWebPushMatrix();
}

const std::vector<ErrorCase> &errorCases()
{
    static const std::vector<ErrorCase> cases = {
        {"APushOntoAFullStack", LayerError::stackOverflow,
         "Exemplo's GL layer: glPushMatrix on a full stack (GL_STACK_OVERFLOW): ignored. \n",
         [] {
             pushes(matrixStackDepth - 1);
             exemploWebScalef(2, 3, 4);
             pushes(3);
         },
         [] {
             // The stack keeps its depth and its top; the pops that follow find every matrix.
             EXPECT_EQ(webLayer.modelView.top, matrixStackDepth - 1);
             expectTop(GL_MODELVIEW, scaled);
             exemploWebPopMatrix();
             expectTop(GL_MODELVIEW, identityMatrix.m);
         }},
        {"APopOfTheLastMatrix", LayerError::stackUnderflow,
         "Exemplo's GL layer: glPopMatrix of the last matrix (GL_STACK_UNDERFLOW): ignored. \n",
         [] {
             exemploWebMatrixMode(GL_PROJECTION);
             exemploWebScalef(2, 3, 4);
             for (int i = 0; i < 3; ++i)
                 exemploWebPopMatrix();
         },
         [] {
             EXPECT_EQ(webLayer.projection.top, 0);
             expectTop(GL_PROJECTION, scaled);
             // A push and a pop still work.
             exemploWebPushMatrix();
             exemploWebLoadIdentity();
             exemploWebPopMatrix();
             expectTop(GL_PROJECTION, scaled);
         }},
        {"ABeginInsideAPrimitive", LayerError::beginInsidePrimitive,
         "Exemplo's GL layer: glBegin inside glBegin/glEnd (GL_INVALID_OPERATION): ignored. \n",
         [] {
             exemploWebBegin(GL_LINES);
             exemploWebVertex3f(-1, 0, 0);
             for (int i = 0; i < 3; ++i)
                 exemploWebBegin(GL_POINTS);
             exemploWebVertex3f(1, 0, 0);
         },
         [] {
             // The primitive under way goes on, with every vertex.
             EXPECT_TRUE(webLayer.primitiveOpen);
             EXPECT_EQ(webLayer.primitiveMode, static_cast<GLenum>(GL_LINES));
             EXPECT_EQ(webLayer.recorded.count, 2U);
             exemploWebEnd();
             EXPECT_FALSE(webLayer.primitiveOpen);
         }},
        {"AnEndOutsideAPrimitive", LayerError::endOutsidePrimitive,
         "Exemplo's GL layer: glEnd without glBegin (GL_INVALID_OPERATION): ignored. \n",
         [] {
             for (int i = 0; i < 3; ++i)
                 exemploWebEnd();
         },
         [] {
             EXPECT_FALSE(webLayer.primitiveOpen);
             exemploWebBegin(GL_POINTS);
             EXPECT_TRUE(webLayer.primitiveOpen);
             exemploWebEnd();
         }},
    };
    return cases;
}

}  // namespace

// A context for what the layer draws, and the layer as at the start.
class FreshLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        context = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
        ASSERT_NE(context, nullptr) << "OSMesa gave no context";
        ASSERT_TRUE(OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, 8, 8));
        resetWebLayer();
    }

    void TearDown() override
    {
        resetWebLayer();
        if (context != nullptr)
            OSMesaDestroyContext(context);
    }

private:
    OSMesaContext context = nullptr;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(8 * 8 * 4);
};

class LayerErrors : public FreshLayer, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(LayerErrors, IsSaidOnceAndTheLayerGoesOnAsGLDoes)
{
    const ErrorCase &errorCase = GetParam();
    ::testing::internal::CaptureStderr();
    errorCase.makeIt();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(errorCase.said, said);
    EXPECT_TRUE(seen(errorCase.error));
    errorCase.afterwards();
}

INSTANTIATE_TEST_SUITE_P(Errors, LayerErrors, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase> &tested) {
                             return std::string(tested.param.name);
                         });

// Memory runs out in a process of its own, whose address space is capped just above what it
// has: a primitive's vertices then have no more room. AddressSanitizer maps far more than it
// uses and cannot run under such a cap.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EXEMPLO_ADDRESS_SANITIZER
#endif
#endif
#ifdef __SANITIZE_ADDRESS__
#define EXEMPLO_ADDRESS_SANITIZER
#endif

#ifndef EXEMPLO_ADDRESS_SANITIZER
namespace {

// The process's size now, in bytes, as the kernel counts it against RLIMIT_AS.
std::uint64_t addressSpaceInUse()
{
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (statm != nullptr) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * 4096;
}

// Records vertices until the room for them runs out, then some more, and ends the process: 0
// when the layer kept what it had and, the cap lifted, drew it.
[[noreturn]] void recordUntilMemoryRunsOut()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    const rlim_t uncapped = limit.rlim_cur;
    limit.rlim_cur = addressSpaceInUse() + (std::uint64_t{64} << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    exemploWebBegin(GL_POINTS);
    std::size_t kept = 0;
    while (!seen(LayerError::memoryNotHad)) {
        exemploWebVertex3f(0, 0, 0);
        kept = webLayer.recorded.count;
    }
    for (int i = 0; i < 1000; ++i)
        exemploWebVertex3f(0, 0, 0);
    if (kept == 0 || webLayer.recorded.count != kept)
        std::_Exit(3);
    limit.rlim_cur = uncapped;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::_Exit(2);
    // What was kept is drawn, and the next primitive is recorded as ever.
    exemploWebEnd();
    exemploWebBegin(GL_LINES);
    exemploWebVertex3f(0, 0, 0);
    exemploWebEnd();
    std::_Exit(webLayer.primitiveOpen ? 4 : 0);
}

// Whether a cap on the address space reaches this process: qemu's user mode, which runs the arm64
// build's tests, takes the call and ignores it.
bool addressSpaceCapsHold()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    const rlimit before = limit;
    limit.rlim_cur = addressSpaceInUse() + (std::uint64_t{1} << 40);
    rlimit seen{};
    const bool held =
        setrlimit(RLIMIT_AS, &limit) == 0 && getrlimit(RLIMIT_AS, &seen) == 0 && seen.rlim_cur == limit.rlim_cur;
    static_cast<void>(setrlimit(RLIMIT_AS, &before));
    return held;
}

}  // namespace
#endif

class LayerMemory : public FreshLayer {};

TEST_F(LayerMemory, MemoryNotHadIsSaidOnceAndWhatWasKeptIsDrawn)
{
#ifdef EXEMPLO_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer cannot run with its address space capped";
#else
    if (!addressSpaceCapsHold())
        GTEST_SKIP() << "a cap on the address space does not reach this process (qemu's user mode ignores it)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Standard error holds the one line and nothing more.
    EXPECT_EXIT(recordUntilMemoryRunsOut(), ::testing::ExitedWithCode(0),
                "^Exemplo's GL layer: out of memory \\(GL_OUT_OF_MEMORY\\): vertices left out\\. \n$");
#endif
}
