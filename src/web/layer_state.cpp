// The web layer's state record (layer_state.h), and its errors: each kind said once, as a
// developer reads it on the browser's console, with what the layer did instead, as GL does it.
#include "layer_state.h"

#include <cstdlib>

#include "layer_platform.h"

constinit WebLayer webLayer;

namespace {

// What each error says, in LayerError's order.
const char *const errorMessages[layerErrorKinds] = {
    "a shader did not build: nothing is drawn",
    "the shader program did not link: nothing is drawn",
    "out of memory (GL_OUT_OF_MEMORY): vertices left out",
    "glPushMatrix on a full stack (GL_STACK_OVERFLOW): ignored",
    "glPopMatrix of the last matrix (GL_STACK_UNDERFLOW): ignored",
    "glBegin inside glBegin/glEnd (GL_INVALID_OPERATION): ignored",
    "glEnd without glBegin (GL_INVALID_OPERATION): ignored",
};

}  // namespace

void resetWebLayer()
{
    std::free(webLayer.recorded.vertices);
    std::free(webLayer.smoothed.vertices);
    webLayer = WebLayer{};
}

void recordLayerError(LayerError error, const char *detail)
{
    const auto kind = static_cast<std::size_t>(error);
    if (webLayer.errorSeen[kind])
        return;
    webLayer.errorSeen[kind] = true;
    // Said once, however often it comes again.
    sayLayerError(errorMessages[kind], detail);
}
