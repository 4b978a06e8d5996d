// Start-up as a person sees it: the help on the console once, in the terminal's
// character set, then the 400 by 400 window titled "Exemplo" with the scene at rest.
#include <X11/keysym.h>
#include <sys/wait.h>

#include "exemplo_fixture.h"

// The program is started by each test itself, with the environment the test chooses.
class Startup : public ExemploTest {
protected:
    void SetUp() override { XServerTest::SetUp(); }
};

struct LocaleCase {
    const char *name;
    EnvironmentSetting setting;
    bool utf8;
};

class HelpAtStart : public Startup, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(HelpAtStart, IsWrittenExactlyOnceInTheTerminalsCharacterSet)
{
    startExemplo(GetParam().setting);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(waitUntilStill().empty());

    EXPECT_EQ(expectedHelp(GetParam().utf8), program_->standardOutput());
    type(XK_Escape);
    ASSERT_TRUE(program_->waitForExit(eventTimeout));
    EXPECT_EQ(expectedHelp(GetParam().utf8), program_->standardOutput());
}

INSTANTIATE_TEST_SUITE_P(Locales, HelpAtStart,
                         ::testing::Values(LocaleCase{"AllUtf8", {"LC_ALL", "C.UTF-8"}, true},
                                           LocaleCase{"CharacterSetUtf8", {"LC_CTYPE", "C.UTF-8"}, true},
                                           LocaleCase{"LangUtf8", {"LANG", "C.UTF-8"}, true},
                                           LocaleCase{"AllC", {"LC_ALL", "C"}, false},
                                           LocaleCase{"NoLocaleSet", {"LC_ALL", std::nullopt}, false}),
                         [](const ::testing::TestParamInfo<LocaleCase> &info) { return info.param.name; });

TEST_F(Startup, OpensA400By400WindowTitledExemploAtTheTopLeft)
{
    startExemplo({"LC_ALL", "C.UTF-8"});
    ASSERT_FALSE(HasFatalFailure());
    const auto geometry = x_->geometry(window_);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(0, geometry->x);
    EXPECT_EQ(0, geometry->y);
    EXPECT_EQ(400, geometry->width);
    EXPECT_EQ(400, geometry->height);
}

TEST_F(Startup, FirstFrameShowsTheSceneAtItsDefaultsAndAtRest)
{
    startExemplo({"LC_ALL", "C.UTF-8"});
    ASSERT_FALSE(HasFatalFailure());
    const Capture still = waitUntilStill();
    ASSERT_FALSE(still.empty()) << "the figure moves although nothing was pressed";
    EXPECT_EQ(std::vector<std::string>{}, failedProbes(still, defaultFrameProbes(view())));
}
