// The reset: every field back to its default, whatever it held.
#include <cstring>

#include <gtest/gtest.h>

#include "scene/scene_state.h"
#include "scene_expectations.h"

// Every byte of the state filled with 0 and then with 1, both valid for a bool: each field holds
// something other than its default in one of the two, a field added later included, with no
// field named here.
TEST(ResetState, AssignsEveryFieldItsDefault)
{
    for (const int fill : {0x00, 0x01}) {
        SCOPED_TRACE(testing::Message() << "every byte " << fill);
        std::memset(&sceneState, fill, sizeof sceneState);

        resetState();

        expectDefaultScene();
    }
}
