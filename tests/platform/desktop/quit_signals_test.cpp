// SIGTERM, SIGINT and SIGHUP end the game: the event loop is woken with SDL_QUIT, and a
// program that cannot end by itself (a display that no longer answers) ends all the same,
// once a save of the table under way is done or given up. One ignored at the start stays
// ignored, SIGPIPE never ends the game, and a forked child has the system's actions.
// Each case runs in a child process of its own, since a signal's mark stays with a process.
#include "platform/desktop/quit_signals.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "scores/highscore_file.h"
#include "scores/temp_folder.h"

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

// Ignored when the program started (`nohup`, a script's background job), it stays ignored.
TEST_P(QuitSignalsDeathTest, OneIgnoredAtTheStartStaysIgnored) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            ::signal(signal, SIG_IGN);
            QuitSignals quit;
            kill(getpid(), signal);
            // Past the grace, after which a signal heard would have ended the program with 0.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(QuitSignals::kGraceMilliseconds * 2));
            std::_Exit(QuitSignals::Requested() ? 3 : 7);
        },
        ::testing::ExitedWithCode(7), "");
}

// A child that a library forks (and that has not exec'd yet) has no watchdog: the signals
// end it as they end any program, and it hears SIGPIPE.
TEST_P(QuitSignalsDeathTest, AForkedChildHasTheSystemsActions) {
    const int signal = GetParam();
    EXPECT_EXIT(
        {
            QuitSignals quit;
            const pid_t child = fork();
            if (child == 0) {
                struct sigaction pipe {};
                sigaction(SIGPIPE, nullptr, &pipe);
                if (pipe.sa_handler != SIG_DFL) _exit(4);
                kill(getpid(), signal);
                std::this_thread::sleep_for(std::chrono::seconds(5));
                _exit(3);
            }
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == signal;
            std::_Exit(killed && !QuitSignals::Requested() ? 7 : 3);
        },
        ::testing::ExitedWithCode(7), "");
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, QuitSignalsDeathTest,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// Without a signal nothing happens; once the program ends by itself, a signal changes
// nothing: its status stays its own.
TEST(QuitSignals, WithoutASignalTheProgramEndsAsItWill) {
    EXPECT_EXIT(
        {
            { QuitSignals quit; }
            kill(getpid(), SIGTERM);
            std::_Exit(QuitSignals::Requested() ? 3 : 7);
        },
        ::testing::ExitedWithCode(7), "");
}

// A closed standard error (a pipe whose reader has gone) fails a write; the game goes on.
TEST(QuitSignals, AClosedPipeFailsTheWriteAndTheGameGoesOn) {
    EXPECT_EXIT(
        {
            QuitSignals quit;
            int ends[2];
            if (pipe(ends) != 0) std::_Exit(2);
            close(ends[0]);
            const bool failed = write(ends[1], "x", 1) < 0 && errno == EPIPE;
            std::_Exit(failed ? 7 : 3);
        },
        ::testing::ExitedWithCode(7), "");
}

// The table's files, each flush taking `flushMilliseconds`: a slow disk.
class SlowFlush final : public TFileLayer {
  public:
    SlowFlush(TFileLayer& files, int flushMilliseconds)
        : files_(files), flushMilliseconds_(flushMilliseconds) {}
    int OpenForReading(std::string_view name) override { return files_.OpenForReading(name); }
    int Read(std::span<char> buffer, std::size_t& count) override {
        return files_.Read(buffer, count);
    }
    int Remove(std::string_view name) override { return files_.Remove(name); }
    int CreateNew(std::string_view name) override { return files_.CreateNew(name); }
    int Write(std::string_view bytes) override { return files_.Write(bytes); }
    int Flush() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(flushMilliseconds_));
        return files_.Flush();
    }
    int Close() override { return files_.Close(); }
    int Rename(std::string_view from, std::string_view to) override {
        return files_.Rename(from, to);
    }
    int SyncFolder() override { return files_.SyncFolder(); }

  private:
    TFileLayer& files_;
    int flushMilliseconds_;
};

// A signal during a save of the table, the display no longer answering: the watchdog waits
// for a save that reaches the disk in time, and the new table is kept; one that does not is
// given up, and never renamed into place. Either way no "highscr.$$$" is left and the old
// table, or the new one, is whole.
struct SlowSave {
    const char* what;
    int flushMilliseconds;
    bool kept;
    friend void PrintTo(const SlowSave& save, std::ostream* out) { *out << save.what; }
};

class QuitSignalsSaveDeathTest : public ::testing::TestWithParam<SlowSave> {
  protected:
    // The child is a fork of this process: the folder made here is its folder too.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_P(QuitSignalsSaveDeathTest, WaitsForASaveUnderWay) {
    testing::TempFolder folder;
    folder.WriteFile(kHighScoreFileName, "the old table");
    THighScores scores;
    THighScoreRows rows;
    rows[0] = "7 L   700 P NEW";
    EXPECT_EXIT(
        {
            QuitSignals quit;
            TPosixFileLayer posix(folder.Path);
            SlowFlush slow(posix, GetParam().flushMilliseconds);
            WatchedFiles files(slow, quit);
            kill(getpid(), SIGTERM);
            (void)SaveHighScoreFile(files, scores, rows);
            // The display no longer answers: the program cannot end by itself.
            std::this_thread::sleep_for(std::chrono::seconds(60));
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(folder.ReadFile(kHighScoreFileName),
              GetParam().kept ? HighScoreFileText(scores, rows) : "the old table");
    EXPECT_FALSE(folder.Exists(kHighScoreTempName));
}

INSTANTIATE_TEST_SUITE_P(InTimeOrNot, QuitSignalsSaveDeathTest,
                         ::testing::Values(SlowSave{"in_time", 3000, true},
                                           SlowSave{"given_up", 60000, false}),
                         [](const ::testing::TestParamInfo<SlowSave>& param) {
                             return param.param.what;
                         });

}  // namespace
}  // namespace plimbo::platform
