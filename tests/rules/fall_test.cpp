#include "rules/fall.h"

#include <gtest/gtest.h>

#include "support/board_fixture.h"

namespace plimbo {
namespace {

using testing::BoardFixture;

class SingleBlockFall : public ::testing::TestWithParam<int> {};

TEST_P(SingleBlockFall, FallsTwentySevenRowsAndSettlesOnTheTwentyEighthTick) {
    const int level = GetParam();
    BoardFixture f;
    TPlayfield& field = f.Field();
    field.BonusMode = false;  // NextShape is 50, the single block in column 5
    SetLevel(field, level);
    for (int k = 0; k < 12; ++k)
        f.random.Append(0);  // no bonus, next kind 10, plain blocks
    for (int tick = 1; tick <= 27; ++tick) {
        f.StillTick();
        if (tick == 1) {  // the spawn's draws, then the wandering blocks' draws
            ASSERT_EQ(f.draws.size(), 12u + 615u);
            EXPECT_EQ(f.draws[0].n, 10);
            EXPECT_EQ(f.draws[1].n, 11);
            for (std::size_t k = 2; k < 12; ++k)
                EXPECT_EQ(f.draws[k].n, 30) << k;
            for (std::size_t k = 12; k < f.draws.size(); ++k)
                ASSERT_EQ(f.draws[k].n, 5) << k;
        }
        ASSERT_EQ(f.ShownCells(), (std::vector<int>{6 + 22 * tick, -1, -1, -1, -1})) << tick;
        ASSERT_EQ(f.form.f1.Top(), 20 * tick);
        ASSERT_FALSE(field.Occupied(6 + 22 * tick));
    }
    EXPECT_TRUE(f.cues.empty());
    EXPECT_EQ(f.form.Point.Caption(), "0");

    f.StillTick();
    EXPECT_TRUE(field.Occupied(600));  // row 27, column 5
    EXPECT_EQ(field.Grid(600).Image->GetPicture(), f.form.b[4]->GetPicture());
    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 3"}));
    EXPECT_EQ(f.form.Point.Caption(), std::to_string(level + 1));
    EXPECT_EQ(f.form.VisaPoint.Caption(), std::to_string(level + 1));
    // The pop-up starts at Piece[2], a hidden cell of the single block, 28 rows down.
    EXPECT_EQ(f.form.VisaPoint.Left(), 100);
    EXPECT_EQ(f.form.VisaPoint.Top(), 560);
    EXPECT_TRUE(f.form.TimerScore.Enabled());
    EXPECT_TRUE(field.SpawnPending);
    EXPECT_TRUE(f.form.TimerSpel.Enabled());
}

INSTANTIATE_TEST_SUITE_P(AtLevels, SingleBlockFall, ::testing::Values(1, 7));

TEST(TestFall, OneShownBlockOverASettledBlockStopsThePieceHiddenCellsNever) {
    BoardFixture f;
    f.Lay(30, 5);  // the bar of three in row 5; its hidden cells in columns 5 and 9
    f.Put(CellNumber(6, 5));
    f.Put(CellNumber(6, 9));
    EXPECT_TRUE(TestFall(f.Field()));
    f.Put(CellNumber(6, 8));  // under its right block only
    EXPECT_FALSE(TestFall(f.Field()));
}

TEST(LandPiece, FastDropEndsAtTheLanding) {
    BoardFixture f;
    f.Lay(40, 26);
    SetPlayState(f.Field(), TPlayState::FastDrop);
    f.Field().DropInterval = 320;
    f.StillTick();
    EXPECT_EQ(f.form.TimerSpel.Interval(), 320);
    EXPECT_EQ(f.Field().Play, TPlayState::Falling);
    EXPECT_TRUE(f.Field().Occupied(CellNumber(27, 6)));
}

class TopRowLanding : public ::testing::TestWithParam<int> {};

TEST_P(TopRowLanding, EndsTheGameOnceInAnyColumn) {
    const int column = GetParam();
    BoardFixture f;
    f.Lay(10, 0, column - 5);  // five in a row, its left block in this column
    const int first = f.Field().Piece[0].Cell;
    f.Put(first + 22 + (column == 17 ? 4 : 0));  // under one block at either end
    f.StillTick();

    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 3", "stop 9", "restart 11", "restart 4"}));
    EXPECT_EQ(f.Count("restart 11"), 1);
    EXPECT_EQ(f.draws.size(), 615u);  // the blocks wander on the tick that ends the game too
    for (int n = first; n < first + 5; ++n)
        EXPECT_TRUE(f.Field().Occupied(n)) << "every block settles after game over: " << n;
    EXPECT_FALSE(f.Field().SpawnPending);
    EXPECT_FALSE(f.form.TimerSpel.Enabled());
    EXPECT_EQ(f.form.TimerSpel.Interval(), 1000);
    EXPECT_TRUE(f.form.TimerStartMusic.Enabled());
    EXPECT_EQ(f.form.ScreenState(), TScreenState::NameEntry);
    EXPECT_EQ(f.form.FinalLevel, 1);
}

INSTANTIATE_TEST_SUITE_P(Columns, TopRowLanding, ::testing::Values(0, 5, 17));

TEST(LandPiece, GameOverComesFirstThenTheCompletedRowIsClearedAndScored) {
    BoardFixture f;
    // Row 0 lacks only column 5, where the next single block spawns over a settled block.
    f.FillRow(0, {5});
    f.Put(CellNumber(1, 5));
    f.Field().BonusMode = false;
    for (int k = 0; k < 12; ++k)
        f.random.Append(0);
    f.StillTick();

    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 3", "stop 9", "restart 11", "restart 4",
                                                "restart 1", "restart 3"}));
    // The table saw the result before the row: level 1 with the landing's 2 points.
    EXPECT_EQ(f.form.FinalLevel, 1);
    EXPECT_EQ(f.form.LevelText.Caption(), "2");
    EXPECT_EQ(f.form.Point.Caption(), "104");
    EXPECT_EQ(f.Field().DropInterval, 335);
    for (int column = 0; column < 22; ++column)
        EXPECT_FALSE(f.Field().Occupied(CellNumber(0, column))) << column;
    EXPECT_TRUE(f.Field().Occupied(CellNumber(1, 5)));
    EXPECT_EQ(f.form.ScreenState(), TScreenState::NameEntry);

    // The name entry reads the score with the row's points.
    f.form.window.TypeText("ROW");
    f.form.window.KeyDown(tk::vk::kReturn);
    EXPECT_EQ(f.form.HighScores[0].Score, 104);
    EXPECT_EQ(f.form.HighScores[0].Level, 1);
}

}  // namespace
}  // namespace plimbo
