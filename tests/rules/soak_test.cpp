// Long random games: random keys at random times, through game over, name entry, OK and a
// new start, with the game's invariants checked after every step and every tick. A grid
// access outside cells 1 ... 616 trips the grid's assertion in a debug build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include "support/form_fixture.h"

namespace plimbo {
namespace {

using testing::FormFixture;
namespace vk = tk::vk;

bool IsDecimal(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Sums over the whole life of one Soak: NewWindow replaces the fixture but leaves these alone, and
// closes also shifts the next window's seed.
struct Totals {
    long ticks = 0;
    int games = 0;
    int gameOvers = 0;
    int names = 0;
    int pauses = 0;
    int closes = 0;
    int rows = 0;  // levels gained
};

// Plays one window after another with random input. Step picks an action that fits the current
// screen, Press sends keys and reopens a closed window, and Check tests the invariants after steps
// and, through the timer handler, after ticks.
class Soak {
  public:
    // The XOR starts the dice from another seed than the game's generator, so the choice of keys
    // is seeded apart from the game's draws.
    explicit Soak(std::uint64_t seed) : dice_(seed ^ 0xA5A5A5A5ULL), seed_(seed) { NewWindow(); }

    void Run(long ticks) {
        // Ticks are counted in the timer handler, so a step may add none or several and the run
        // can end past the target. A failed ASSERT returns just from the function it stands in,
        // hence the query here.
        while (totals.ticks < ticks && !::testing::Test::HasFatalFailure()) {
            Step();
            Check("after a step");
        }
    }

    Totals totals;

  private:
    int Roll(int n) { return static_cast<int>(dice_.Next() % static_cast<std::uint32_t>(n)); }

    void NewWindow() {
        f_ = std::make_unique<FormFixture>();
        // Nothing is recorded: a long game draws millions of numbers.
        f_->random.onDraw = nullptr;
        f_->audio.onCue = nullptr;
        f_->random.Seed(seed_ + static_cast<std::uint64_t>(totals.closes));
        TMainForm& form = f_->form;
        // Replaces the timer's handler, so it must call TimerSpelTimer itself. The level is read
        // on both sides of the call, and the difference counts the rows cleared by that tick.
        form.TimerSpel.onTimer = [this] {
            const int level = f_->form.Playfield().Level;
            f_->form.TimerSpelTimer();
            totals.rows += f_->form.Playfield().Level - level;
            ++totals.ticks;
            firstTickDue_ = false;
            Check("after a tick");
        };
        // A copy, captured by value: the wrapper below overwrites EndGame, and through a reference
        // it would call itself.
        auto endGame = form.Playfield().EndGame;
        form.Playfield().EndGame = [this, endGame] {
            ++totals.gameOvers;
            endGame();
        };
        f_->StartUp();
        Check("at start-up");
    }

    void Press(int key) {
        TMainForm& form = f_->form;
        // State, focus and panels are read before KeyDown, since the key may change them and the
        // counts and the close check ask about the moment it was pressed.
        const TScreenState before = form.ScreenState();
        const bool windowHasKeys = form.window.Focus() == nullptr;
        const bool starts =
            key == vk::kF1 && windowHasKeys && form.PanelIntro.Visible() && form.PanelOK.Visible();
        if (starts) {
            ++totals.games;
            firstTickDue_ = true;
        }
        if (key == 'P' && before == TScreenState::Playing && windowHasKeys) ++totals.pauses;
        form.window.KeyDown(key);
        if (form.window.Closed()) {
            ASSERT_TRUE(key == vk::kEscape && before == TScreenState::Menu && windowHasKeys)
                << "the window closed on key " << key << " in state " << ScreenStateName(before);
            ++totals.closes;
            // This destroys the fixture that form refers to, so form must not be used after it.
            NewWindow();
        }
    }

    void Step() {
        TMainForm& form = f_->form;
        // Arrow keys stand twice, so each comes up in 2 of 13 picks. The calls below use Roll(13),
        // which has to match the length of this array.
        static const int kGameKeys[] = {vk::kLeft,  vk::kRight,  vk::kUp,   vk::kDown, vk::kLeft,
                                        vk::kRight, vk::kUp,     vk::kDown, 'P',       vk::kF1,
                                        vk::kF2,    vk::kReturn, vk::kSpace};
        switch (form.ScreenState()) {
            case TScreenState::Menu:
                // Of 100 menu steps about 60 press F1, 4 press Escape (a tenth of the other 40),
                // 18 press F2 or a letter and 18 wait.
                if (Roll(100) < 60) {
                    Press(vk::kF1);
                } else if (Roll(100) < 10) {
                    Press(vk::kEscape);
                } else if (Roll(2) == 0) {
                    Press(Roll(2) == 0 ? vk::kF2 : 'A' + Roll(26));
                } else {
                    f_->Wait(static_cast<std::uint64_t>(1 + Roll(500)));
                }
                break;
            case TScreenState::MenuScores:
            case TScreenState::GameOverScores:
                if (Roll(20) == 0) f_->Wait(static_cast<std::uint64_t>(Roll(60000)));
                Press(Roll(3) == 0 ? kGameKeys[Roll(13)] : (Roll(2) ? vk::kReturn : vk::kSpace));
                break;
            case TScreenState::NameEntry: {
                const int r = Roll(100);
                if (r < 60) {
                    f_->form.window.TypeText(std::string(1, static_cast<char>('A' + Roll(26))));
                } else if (r < 70) {
                    Press(vk::kBack);
                } else if (r < 75) {
                    f_->Wait(static_cast<std::uint64_t>(Roll(60000)));
                } else {
                    ++totals.names;
                    Press(vk::kReturn);
                }
                break;
            }
            case TScreenState::Paused:
                // One step in three presses P at once; the rest fall into the mix for play, so the
                // same keys and waits also reach a paused game.
                if (Roll(3) == 0) {
                    Press('P');
                    break;
                }
                [[fallthrough]];
            case TScreenState::Playing: {
                // Per 1000 steps: 450 waits of 1 to 150 ms, 1 Escape, 9 P, 500 game keys and 40
                // letters.
                const int r = Roll(1000);
                if (r < 450) {
                    f_->Wait(static_cast<std::uint64_t>(1 + Roll(150)));
                } else if (r < 451) {
                    Press(vk::kEscape);
                } else if (r < 460) {
                    Press('P');
                } else if (r < 960) {
                    Press(kGameKeys[Roll(13)]);
                } else {
                    Press('A' + Roll(26));
                }
                break;
            }
            // No action is needed: the check after the step fails on this state, which ends the
            // loop in Run.
            case TScreenState::Other:
                break;
        }
    }

    void Check(const char* when) {
        TMainForm& form = f_->form;
        const TPlayfield& field = form.Playfield();
        SCOPED_TRACE(when);
        for (std::size_t k = 0; k < 5; ++k) {
            const TPieceCell& cell = field.Piece[k];
            // Hidden cells are not held to the grid bounds or to a picture position.
            if (!cell.Image->Visible()) continue;
            ASSERT_TRUE(IsGridCell(cell.Cell)) << "P" << k << " in cell " << cell.Cell;
            ASSERT_EQ(cell.Image->Left(), ColumnOf(cell.Cell) * 20) << "P" << k;
            ASSERT_EQ(cell.Image->Top(), RowOf(cell.Cell) * 20) << "P" << k;
        }
        ASSERT_TRUE(IsDecimal(form.Point.Caption())) << form.Point.Caption();
        ASSERT_TRUE(IsDecimal(form.LevelText.Caption())) << form.LevelText.Caption();
        ASSERT_NE(form.ScreenState(), TScreenState::Other);
        // Each cleared row is one level and one speed step, down to 35 ms.
        const int level = field.Level;
        // Level 2 gives 335 and level 22 gives 350 - 315 = 35; from level 23 on the formula goes
        // lower and max holds the result at 35.
        ASSERT_EQ(field.DropInterval, std::max(35, 350 - 15 * (level - 1)));
        const int interval = form.TimerSpel.Interval();
        // Between a landing (or the end of a bonus piece) and the next spawn the interval may
        // still be the one before: the spawn sets it.
        if (!firstTickDue_ && !field.SpawnPending) {
            ASSERT_TRUE(interval == field.DropInterval || interval == 51 || interval == 1000 ||
                        (interval == 200 && field.BonusMode))
                << interval;
        }
    }

    TSplitMix64 dice_;
    std::uint64_t seed_;
    std::unique_ptr<FormFixture> f_;
    bool firstTickDue_ = false;  // Start keeps the last game's interval until the first tick
};

TEST(Soak, LongRandomGamesKeepEveryRuleInsideThePlayfield) {
    Totals all;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        Soak soak(seed);
        soak.Run(7000);
        ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
        all.ticks += soak.totals.ticks;
        all.games += soak.totals.games;
        all.gameOvers += soak.totals.gameOvers;
        all.names += soak.totals.names;
        all.pauses += soak.totals.pauses;
        all.closes += soak.totals.closes;
        all.rows += soak.totals.rows;
    }
    // The run went where it should: many games, played to the end and entered.
    EXPECT_GE(all.ticks, 21000);
    // These lower bounds catch a run that hangs about in one screen and so passes the checks
    // without testing much.
    EXPECT_GE(all.gameOvers, 10);
    EXPECT_GE(all.names, 5);
    EXPECT_GE(all.pauses, 10);
    EXPECT_GE(all.closes, 1);
    std::printf(
        "soak: %ld ticks, %d games, %d game overs, %d names, %d pauses, %d closes, "
        "%d rows\n",
        all.ticks, all.games, all.gameOvers, all.names, all.pauses, all.closes, all.rows);
}

}  // namespace
}  // namespace plimbo
