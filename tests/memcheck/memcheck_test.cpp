// Exemplo under valgrind's memcheck: started, turned, its cubes set sliding, every control of
// docs/controls.md pressed, resized and ended with ESC. Any invalid read or write, or any use of
// an uninitialised value that the suppressions do not name as Mesa's, fails it.
#include <X11/keysym.h>
#include <sys/wait.h>

#include "exemplo_fixture.h"

namespace {

// Everything is some fifty times slower under memcheck, start-up most of all.
const Milliseconds memcheckTimeout{240000};

// valgrind's status when it found errors; the program's own is 1 after ESC.
const int errorsFoundStatus = 99;

class Memcheck : public XServerTest {
protected:
    void SetUp() override
    {
        XServerTest::SetUp();
        program_ = std::make_unique<RunningProgram>(
            VALGRIND_PATH, std::vector<EnvironmentSetting>{{"DISPLAY", server_->displayName()}, {"LC_ALL", "C.UTF-8"}},
            std::vector<std::string>{"--tool=memcheck", "--error-exitcode=" + std::to_string(errorsFoundStatus),
                                     "--leak-check=no", "--num-callers=40",
                                     std::string("--suppressions=") + VALGRIND_SUPPRESSIONS, EXEMPLO_PATH});
        ASSERT_TRUE(waitUntil(
            [&] {
                program_->readAvailable();
                if (auto found = x_->findTopLevelWindow("Exemplo"))
                    window_ = *found;
                return window_ != 0 || !program_->isRunning();
            },
            memcheckTimeout, Milliseconds(100)))
            << "no window under valgrind";
        ASSERT_NE(0u, window_) << program_->standardError();
        expectLines(splitLines(expectedHelp(true)));
        x_->focus(window_);
    }

    void expectLines(const std::vector<std::string> &lines)
    {
        for (const std::string &line : lines)
            ASSERT_TRUE(program_->takeLinesUntil(line, memcheckTimeout)) << "no line \"" << line << "\"";
    }

    void key(KeySymbol keysym, const std::string &echo)
    {
        x_->typeKey(keysym);
        sent_.push_back(controlEventOf(keysym));
        expectLines({echo});
    }

    void click(unsigned int xButton, int glutButton)
    {
        x_->click(window_, xButton, 200, 200);
        sent_.push_back({ControlEvent::Kind::button, glutButton});
        expectLines(splitLines(mouseEcho(glutButton, 0, 200, 200) + mouseEcho(glutButton, 1, 200, 200)));
    }

    std::unique_ptr<RunningProgram> program_;
    WindowId window_ = 0;
    std::vector<ControlEvent> sent_;
};

TEST_F(Memcheck, FindsNoInvalidAccessOrUninitialisedValueInARun)
{
    click(1, 0);
    click(2, 1);
    click(3, 2);
    key(XK_p, "Carregou na tecla p");
    key(XK_plus, "Carregou na tecla +");
    key(XK_minus, "Carregou na tecla -");
    key(XK_F3, "Carregou na tecla especial 3");
    key(XK_F4, "Carregou na tecla especial 4");
    key(XK_F2, "Carregou na tecla especial 2");
    key(XK_h, "Carregou na tecla h");
    x_->resize(window_, 500, 300);
    key(XK_i, "Carregou na tecla i");
    key(XK_p, "Carregou na tecla p");
    // A few ticks of sliding cubes and several frames drawn in the new size.
    expectLines({"4.000000", "3.900000", "3.800000"});

    x_->typeKey(XK_Escape);
    sent_.push_back(controlEventOf(XK_Escape));
    EXPECT_EQ(std::vector<std::string>{}, controlsNotSent(sent_))
        << "controls of docs/controls.md this run never sends";
    const auto status = program_->waitForExit(memcheckTimeout);
    ASSERT_TRUE(status) << "the program did not end on ESC under valgrind";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << "wait status " << *status << "; valgrind wrote:\n"
                                                                 << program_->standardError();
}

}  // namespace
