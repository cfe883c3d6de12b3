// SIGTERM, SIGINT and SIGHUP end the game: the event loop is woken with SDL_QUIT, and a
// program that cannot end by itself (a display that no longer answers) ends all the same.
// Each case runs in a child process of its own, since a signal's mark stays with a process.
#include "platform/desktop/quit_signals.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace plimbo::platform {
namespace {

class QuitSignalsDeathTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The event loop waiting for its next event hears the signal as SDL_QUIT, and the program
// ends as it would by itself, with its own status.
TEST_P(QuitSignalsDeathTest, WakesTheEventLoopWithAQuit) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            if (SDL_Init(SDL_INIT_EVENTS) != 0) std::_Exit(2);
            QuitSignals quit;
            kill(getpid(), signal);
            SDL_Event event{};
            const bool woken = SDL_WaitEventTimeout(&event, 5000) == 1 && event.type == SDL_QUIT;
            const bool requested = QuitSignals::Requested();
            SDL_Quit();
            std::_Exit(woken && requested ? 7 : 3);
        },
        ::testing::ExitedWithCode(7), "");
}

// A program that does not end after the signal ends of itself, with status 0.
TEST_P(QuitSignalsDeathTest, EndsAProgramThatCannotEndByItself) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            QuitSignals quit;
            kill(getpid(), signal);
            std::this_thread::sleep_for(std::chrono::seconds(30));
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, QuitSignalsDeathTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// Without a signal nothing happens, and the program's end gives the signals back.
TEST(QuitSignals, WithoutASignalTheProgramEndsAsItWill) {
    EXPECT_EXIT(
        {
            { QuitSignals quit; }
            struct sigaction action {};
            sigaction(SIGTERM, nullptr, &action);
            std::_Exit(!QuitSignals::Requested() && action.sa_handler == SIG_DFL ? 7 : 3);
        },
        ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace plimbo::platform
