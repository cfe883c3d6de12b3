// The game pauses when the player leaves its window, and holds off the screensaver only while
// a game runs.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "rules/fall.h"
#include "support/board_fixture.h"

namespace plimbo {
namespace {

using testing::BoardFixture;
namespace vk = tk::vk;

struct Leaving {
    const char* what;
    std::function<void(BoardFixture&)> reach;  // from a game just started with F1
    TScreenState before;
    TScreenState after;  // once the window has lost the focus
};

void PrintTo(const Leaving& c, std::ostream* os) {
    *os << c.what;
}

class LeavingTheWindow : public ::testing::TestWithParam<Leaving> {};

TEST_P(LeavingTheWindow, PausesAGameUnderWayAndLeavesEveryOtherStateAsItWas) {
    const Leaving& c = GetParam();
    BoardFixture f;
    c.reach(f);
    ASSERT_EQ(f.form.ScreenState(), c.before);
    EXPECT_EQ(f.form.GameRunning(), c.before == TScreenState::Playing) << "screensaver held off";
    const int interval = f.form.TimerSpel.Interval();
    const bool pauseShown = f.form.Labelpause.Visible();
    f.Forget();

    f.form.window.Deactivate();
    EXPECT_EQ(f.form.ScreenState(), c.after);
    EXPECT_FALSE(f.form.GameRunning());
    EXPECT_EQ(f.form.TimerSpel.Interval(), interval) << "a fast drop goes on after P";
    EXPECT_EQ(f.form.Labelpause.Visible(), pauseShown || c.before == TScreenState::Playing);
    EXPECT_TRUE(f.cues.empty()) << "the music goes on";
    EXPECT_TRUE(f.draws.empty());
}

void Keys(BoardFixture& f, std::initializer_list<int> keys) {
    for (int key : keys)
        f.form.window.KeyDown(key);
}

// Ended at level 12: enough for a table of nine level-1 entries.
void EndTheGame(BoardFixture& f) {
    SetLevel(f.Field(), 12);
    GameOver(f.Field());
}

using S = TScreenState;
INSTANTIATE_TEST_SUITE_P(
    States, LeavingTheWindow,
    ::testing::Values(
        Leaving{"Playing", [](BoardFixture&) {}, S::Playing, S::Paused},
        Leaving{"FastDrop", [](BoardFixture& f) { Keys(f, {vk::kDown}); }, S::Playing, S::Paused},
        // Not toggled back: the game stays paused.
        Leaving{"Paused", [](BoardFixture& f) { Keys(f, {'P'}); }, S::Paused, S::Paused},
        Leaving{"Menu", [](BoardFixture& f) { Keys(f, {vk::kEscape}); }, S::Menu, S::Menu},
        // Quit from a pause leaves the notice under the menu; nothing changes.
        Leaving{"MenuAfterQuitWhilePaused",
                [](BoardFixture& f) {
                    Keys(f, {'P', vk::kEscape});
                },
                S::Menu, S::Menu},
        Leaving{"MenuScores",
                [](BoardFixture& f) {
                    Keys(f, {vk::kEscape, vk::kF2});
                },
                S::MenuScores, S::MenuScores},
        Leaving{"NameEntry", EndTheGame, S::NameEntry, S::NameEntry},
        Leaving{"GameOverScores",
                [](BoardFixture& f) {
                    EndTheGame(f);
                    f.form.window.TypeText("Ann");
                    Keys(f, {vk::kReturn});
                },
                S::GameOverScores, S::GameOverScores}),
    [](const ::testing::TestParamInfo<Leaving>& p) { return std::string(p.param.what); });

TEST(LeavingTheWindow, OnlyPResumesAtTheSameSpeedAndComingBackChangesNothing) {
    BoardFixture f;
    f.Lay(10, 6);
    f.form.window.KeyDown(vk::kDown);  // a fast drop
    f.form.window.Deactivate();
    f.form.window.Activate();  // the focus is back
    f.Wait(2000);
    const std::vector<int> cells = f.ShownCells();
    for (int key : {vk::kLeft, vk::kRight, vk::kUp, vk::kDown, vk::kF1})
        f.form.window.KeyDown(key);
    EXPECT_EQ(f.ShownCells(), cells) << "the piece neither fell nor moved while paused";
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Paused);

    f.form.window.KeyDown('P');
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Playing);
    EXPECT_EQ(f.form.TimerSpel.Due(), f.form.window.GetTimers().Now() + 51);
}

}  // namespace
}  // namespace plimbo
