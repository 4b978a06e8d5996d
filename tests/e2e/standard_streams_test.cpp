// Started with its standard streams closed, as some launchers start it: the program runs as
// ever, its window answers keys, and ESC ends it with status 1. Had a closed stream's number
// gone to the X connection, the help would have been written into it and the window frozen;
// standard error, on which a healthy run writes nothing, is seen by what its number holds.
#include <X11/keysym.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "case_tables.h"
#include "exemplo_fixture.h"

struct ClosedStreamsCase {
    const char *name;
    std::vector<int> closed;
};

class ClosedStreams : public ExemploStartedByEachTest, public ::testing::WithParamInterface<ClosedStreamsCase> {};

TEST_P(ClosedStreams, AreOpenOnDevNullAndTheWindowAnswersKeysAndEscEndsWithStatusOne)
{
    if (underWine())
        GTEST_SKIP() << "Windows gives a program handles, not numbers that a file it opens later could take";
    startExemplo({{"LC_ALL", "C.UTF-8"}}, GetParam().closed);
    ASSERT_FALSE(HasFatalFailure());

    type(XK_F3);
    EXPECT_EQ(std::vector<std::string>{}, waitForProbes(readProbeTable("outline_probes.txt", view())))
        << "F3 did not outline the faces";
    for (const int stream : GetParam().closed) {
        const std::string link = "/proc/" + std::to_string(program_->pid()) + "/fd/" + std::to_string(stream);
        char target[256] = {};
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        EXPECT_STREQ("/dev/null", length > 0 ? target : "(none)") << "standard stream " << stream;
    }
    type(XK_Escape);
    const auto status = program_->waitForExit(eventTimeout);
    ASSERT_TRUE(status) << "the program did not end on ESC";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status;
}

INSTANTIATE_TEST_SUITE_P(Streams, ClosedStreams,
                         ::testing::Values(ClosedStreamsCase{"Output", {STDOUT_FILENO}},
                                           ClosedStreamsCase{"All", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
                                           ClosedStreamsCase{"InputAndError", {STDIN_FILENO, STDERR_FILENO}}),
                         [](const ::testing::TestParamInfo<ClosedStreamsCase> &tested) { return tested.param.name; });
