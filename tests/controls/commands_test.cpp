/*
 * Presses keys through the window's KeyDown on a BoardFixture and checks what they do to the
 * piece, the drop timer, the screen state and the cues. A test typically lays a piece, presses
 * keys and compares the result with a state taken before or with the exact list of cues. Forget
 * empties the recorded cues between steps, so that a check sees only what came after it. The
 * groups cover sideways moves, the fast drop, pause, and the keys on the menu and the score panel.
 */
#include "controls/commands.h"

#include <gtest/gtest.h>

#include "support/board_fixture.h"

namespace plimbo {
namespace {

using testing::BoardFixture;
namespace vk = tk::vk;

// Cell numbers and picture positions in piece order, so index k is the same piece cell in all
// three lists. The defaulted comparison checks in one go that nothing has moved, hidden cells
// included.
struct PieceState {
    std::vector<int> cells;  // every piece cell, shown or hidden
    std::vector<int> lefts;
    std::vector<int> tops;
    int code;
    friend bool operator==(const PieceState&, const PieceState&) = default;
};

PieceState StateOf(BoardFixture& f) {
    PieceState s{{}, {}, {}, f.Field().Piece[0].Shape};
    for (const TPieceCell& cell : f.Field().Piece) {
        s.cells.push_back(cell.Cell);
        s.lefts.push_back(cell.Image->Left());
        s.tops.push_back(cell.Image->Top());
    }
    return s;
}

// One case of a sideways move. The piece is laid in row 2, shifted by `columns` from its usual
// place, and gets a single key press; `what` becomes the name of the test case.
struct Shift {
    const char* what;
    int code;
    int columns;  // moved there first
    int key;
    int blocker;  // a settled block in this cell, 0 for none
    bool moves;
};

class Shifts : public ::testing::TestWithParam<Shift> {};

TEST_P(Shifts, MoveEveryPieceCellOrNothing) {
    const Shift s = GetParam();
    BoardFixture f;
    f.Lay(s.code, 2, s.columns);
    if (s.blocker != 0) f.Put(s.blocker);
    const PieceState before = StateOf(f);
    f.form.window.KeyDown(s.key);
    PieceState expected = before;
    // When the move is refused, `expected` stays the untouched copy, so a piece that moved only
    // some of its cells fails too.
    if (s.moves) {
        const int step = s.key == vk::kLeft ? -1 : 1;
        for (std::size_t k = 0; k < 5; ++k) {
            expected.cells[k] += step;
            // A column is 20 pixels wide, so the pictures must travel in step with the cell
            // numbers.
            expected.lefts[k] += 20 * step;
        }
    }
    EXPECT_EQ(StateOf(f), expected);
    // Cue 7 belongs to a move that happened; a refused one is silent.
    EXPECT_EQ(f.cues, s.moves ? std::vector<std::string>{"restart 7"} : std::vector<std::string>{});
}

// The single block (code 50) is in column 5 and row 2 as laid; the bar of three (30) shows
// columns 6 ... 8 and hides 5 and 9; kind 20 shows (6, 2) over (6 ... 9, 3).
INSTANTIATE_TEST_SUITE_P(
    Cases, Shifts,
    ::testing::Values(
        Shift{"SingleAtLeftWall", 50, -5, vk::kLeft, 0, false},
        Shift{"SingleNextToLeftWall", 50, -4, vk::kLeft, 0, true},
        Shift{"SingleAtRightWall", 50, 16, vk::kRight, 0, false},
        Shift{"SingleNextToRightWall", 50, 15, vk::kRight, 0, true},
        // Hidden cells lie beyond the wall, and do not block.
        Shift{"BarOfThreeAtLeftWall", 30, -6, vk::kLeft, 0, false},
        Shift{"BarOfThreeAtRightWall", 30, 13, vk::kRight, 0, false},
        Shift{"BarOfThreeHiddenCellBesideABlock", 30, 0, vk::kLeft, CellNumber(2, 4), true},
        Shift{"OneBlockLeftOfTheLowerRow", 20, 0, vk::kLeft, CellNumber(3, 5), false},
        Shift{"OneBlockLeftOfTheTopBlock", 20, 0, vk::kLeft, CellNumber(2, 5), false},
        Shift{"OneBlockRightOfTheTopBlock", 20, 0, vk::kRight, CellNumber(2, 7), false},
        Shift{"OneBlockRightOfTheLowerRow", 20, 0, vk::kRight, CellNumber(3, 10), false},
        Shift{"BlocksBelowDoNotMatter", 20, 0, vk::kRight, CellNumber(4, 10), true},
        // Column 21 of the row above: one cell number less, but beyond the wall.
        Shift{"WrappedNeighbourDoesNotCount", 50, -4, vk::kLeft, CellNumber(1, 21), true}),
    [](const ::testing::TestParamInfo<Shift>& p) { return std::string(p.param.what); });

// Numbers 0 and 617 name no grid cell, so the wall has to stop the move before the neighbour is
// looked up.
TEST(Shifts, InTheCornersTheWallComesBeforeTheCellBeyondIt) {
    BoardFixture f;
    f.Lay(50, 0, -5);  // cell 1: the cell to its left would be 0
    f.form.window.KeyDown(vk::kLeft);
    EXPECT_EQ(f.Field().Piece[0].Cell, 1);
    f.Lay(50, 27, 16);  // cell 616: the cell to its right would be 617
    f.form.window.KeyDown(vk::kRight);
    EXPECT_EQ(f.Field().Piece[0].Cell, 616);
    EXPECT_TRUE(f.cues.empty());
}

// Shown cells are limited to columns 0 ... 21, hidden ones are not. Shifted by -6 the bar shows
// columns 0 ... 2 and its first cell hides in column -1, at Left -20; shifted by 13 it shows 19
// ... 21 and its last cell hides in column 22, at Left 440.
TEST(Shifts, TheBarOfThreeReachesBothWallsWithItsHiddenCellsBeyond) {
    BoardFixture f;
    f.Lay(30, 2, -6);
    EXPECT_EQ(f.ShownCells(),
              (std::vector<int>{-1, CellNumber(2, 0), CellNumber(2, 1), CellNumber(2, 2), -1}));
    EXPECT_EQ(f.form.f1.Left(), -20);
    f.Lay(30, 2, 13);
    EXPECT_EQ(f.form.f4.Left(), 420);
    EXPECT_EQ(f.form.f5.Left(), 440);
}

TEST(FastDrop, DownStartsItRepeatsDoNothingUpEndsItWithoutATurn) {
    BoardFixture f;
    f.Lay(10, 6);  // five in a row that may turn upright
    f.Field().DropInterval = 320;
    f.form.window.KeyDown(vk::kDown);
    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 6"}));
    EXPECT_EQ(f.form.TimerSpel.Interval(), 51);
    const std::uint64_t due = f.form.TimerSpel.Due();
    EXPECT_EQ(due, f.form.window.GetTimers().Now() + 51);

    f.Wait(20);
    f.form.window.KeyDown(vk::kDown);  // auto-repeat
    EXPECT_EQ(f.cues.size(), 1u);
    // The repeat must leave the running wait alone: if every repeat started the 51 ms again, a
    // held key could keep putting off the tick that moves the piece.
    EXPECT_EQ(f.form.TimerSpel.Due(), due);

    f.Forget();
    f.form.window.KeyDown(vk::kUp);
    EXPECT_EQ(f.form.TimerSpel.Interval(), 320);
    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 0"}));
    // Row 6 puts P0 in cell 138, well over the 88 that this turn requires, so the code stays 10
    // because this Up was spent on ending the drop. The second Up, with the interval back at 320,
    // does turn the piece. Both sound cue 0.
    EXPECT_EQ(f.Field().Piece[0].Shape, 10);

    f.form.window.KeyDown(vk::kUp);
    EXPECT_EQ(f.Field().Piece[0].Shape, 11);
    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 0", "restart 0"}));
}

TEST(Pause, PausesAndResumesKeepingTheIntervalAndLocksTheGameKeys) {
    BoardFixture f;
    f.Lay(10, 6);
    f.form.window.KeyDown(vk::kDown);
    f.Forget();
    f.form.window.KeyDown('P');
    EXPECT_TRUE(f.form.Labelpause.Visible());
    EXPECT_FALSE(f.form.TimerSpel.Enabled());
    // The timer stops but keeps the fast drop's interval, which is how the drop survives the
    // pause.
    EXPECT_EQ(f.form.TimerSpel.Interval(), 51);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Paused);

    const PieceState before = StateOf(f);
    for (int key : {vk::kLeft, vk::kRight, vk::kUp, vk::kDown})
        f.form.window.KeyDown(key);
    EXPECT_EQ(StateOf(f), before);
    EXPECT_EQ(f.form.TimerSpel.Interval(), 51);
    EXPECT_TRUE(f.cues.empty());

    f.form.window.KeyDown('P');
    EXPECT_FALSE(f.form.Labelpause.Visible());
    EXPECT_TRUE(f.form.TimerSpel.Enabled());
    // Resuming waits a full interval from now; the part that had run before the pause is not
    // carried over.
    EXPECT_EQ(f.form.TimerSpel.Due(), f.form.window.GetTimers().Now() + 51);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Playing);
    EXPECT_TRUE(f.cues.empty());
}

TEST(Pause, DoesNothingOnTheMenuOrWhileNoGameRuns) {
    BoardFixture f;
    f.form.window.KeyDown(vk::kEscape);  // back to the menu
    ASSERT_EQ(f.form.ScreenState(), TScreenState::Menu);
    f.form.window.KeyDown('P');
    EXPECT_FALSE(f.form.Labelpause.Visible());
    EXPECT_FALSE(f.form.TimerSpel.Enabled());

    // Here PanelIntro is hidden, so only the NoGame state can hold P back. It is tried with the
    // timer off and on, because P must neither start a stopped timer nor stop a running one.
    BoardFixture g;  // a game whose timer stands at 1000 with the game screen showing
    SetPlayState(g.Field(), TPlayState::NoGame);
    g.form.TimerSpel.Disable();
    g.form.window.KeyDown('P');
    EXPECT_FALSE(g.form.Labelpause.Visible());
    EXPECT_FALSE(g.form.TimerSpel.Enabled());
    g.form.TimerSpel.Enable();
    g.form.window.KeyDown('P');
    EXPECT_FALSE(g.form.Labelpause.Visible());
    EXPECT_TRUE(g.form.TimerSpel.Enabled());
}

TEST(MenuKeys, UpStillTurnsTheLastPieceTheOtherGameKeysDoNothing) {
    BoardFixture f;
    f.Lay(10, 6);
    f.form.window.KeyDown(vk::kEscape);
    ASSERT_EQ(f.form.ScreenState(), TScreenState::Menu);
    f.Forget();
    const PieceState before = StateOf(f);
    for (int key : {vk::kLeft, vk::kRight, vk::kDown})
        f.form.window.KeyDown(key);
    EXPECT_EQ(StateOf(f), before);
    // Back on the menu the interval is 1000; a Down that still worked would have made it 51.
    EXPECT_EQ(f.form.TimerSpel.Interval(), 1000);
    EXPECT_TRUE(f.cues.empty());

    f.form.window.KeyDown(vk::kUp);
    EXPECT_EQ(f.Field().Piece[0].Shape, 11);
    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 0"}));
}

TEST(MenuKeys, QuitWhilePausedLeavesThePauseLabelUntilTheNextStart) {
    BoardFixture f;
    f.Lay(10, 6);
    f.form.window.KeyDown('P');
    f.form.window.KeyDown(vk::kEscape);
    // ScreenState looks at neither the label nor the paused flag for the menu, so it reports Menu
    // although the pause is still in force.
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Menu);
    EXPECT_TRUE(f.form.Labelpause.Visible());
    EXPECT_EQ(f.form.TimerSpel.Interval(), 1000);
    f.Forget();
    f.form.window.KeyDown(vk::kUp);  // paused: not even the menu's turn
    EXPECT_EQ(f.Field().Piece[0].Shape, 10);
    EXPECT_TRUE(f.cues.empty());

    f.form.window.KeyDown(vk::kF1);
    EXPECT_FALSE(f.form.Labelpause.Visible());
    // Playing is reported only when the field is not paused, so this also shows that the start
    // cleared the flag and not just the label.
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Playing);
}

// ImageQuitClick notes whether the menu shows before it brings the menu up, so the first Escape
// ends the game and only the second closes the window. A paused game must go the same way, with
// the same two cues.
TEST(MenuKeys, EscapeTwiceFromAGameClosesTheWindow) {
    for (bool paused : {false, true}) {
        BoardFixture f;
        if (paused) f.form.window.KeyDown('P');
        f.form.window.KeyDown(vk::kEscape);
        EXPECT_FALSE(f.form.window.Closed());
        EXPECT_EQ(f.cues, (std::vector<std::string>{"stop 9", "restart 10"}));
        f.form.window.KeyDown(vk::kEscape);
        EXPECT_TRUE(f.form.window.Closed());
    }
}

TEST(MenuKeys, F1AndF2OnlyOnTheMenu) {
    BoardFixture f;
    f.form.window.KeyDown(vk::kF1);
    f.form.window.KeyDown(vk::kF2);
    // The screen state would read Playing after a restart as well; the random draws and the cues
    // are what would give one away.
    EXPECT_TRUE(f.draws.empty());
    EXPECT_TRUE(f.cues.empty());
    EXPECT_FALSE(f.form.HighPanel.Visible());
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Playing);

    f.form.window.KeyDown(vk::kEscape);
    f.form.window.KeyDown(vk::kF2);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::MenuScores);
    f.Forget();
    // MenuScores requires the focus to be on Buttonok, so the state check below also shows that
    // none of these keys moved it.
    for (int key : {vk::kF1, vk::kEscape, vk::kF2})  // the OK button has the keys now
        f.form.window.KeyDown(key);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::MenuScores);
    EXPECT_TRUE(f.cues.empty());
    f.form.window.KeyDown(vk::kReturn);  // OK
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Menu);

    f.form.window.KeyDown(vk::kF1);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Playing);
    // The order is that of ImageStartClick: game-over cue stopped, menu music stopped, start cue
    // played. Nothing was forgotten since the panel was open, so OK itself must have been silent.
    EXPECT_EQ(f.cues, (std::vector<std::string>{"stop 11", "stop 10", "play 2"}));
    EXPECT_EQ(f.draws.size() >= 116u, true);  // the rubble of the new game
}

}  // namespace
}  // namespace plimbo
