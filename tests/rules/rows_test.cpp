#include "rules/rows.h"

#include <gtest/gtest.h>

#include "support/board_fixture.h"

namespace plimbo {
namespace {

using testing::BoardFixture;

TEST(ClearFullRows, FirstRowAtLevelOne) {
    BoardFixture f;
    f.FillRow(27, {5});
    f.Put(CellNumber(25, 3), skHV);  // blocks above fall with the row, keeping their kind
    f.Put(CellNumber(26, 12), skB);
    f.Lay(50, 27);  // the single block in the gap
    f.StillTick();

    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 3", "restart 1", "restart 3"}));
    EXPECT_EQ(f.draws.size(), 615u);  // after the rows, the blocks wander
    EXPECT_EQ(f.form.LevelText.Caption(), "2");
    EXPECT_EQ(f.form.Point.Caption(), "104");  // 2 for the landing, 102 for the row
    EXPECT_EQ(f.form.VisaPoint.Caption(), "102");
    EXPECT_EQ(f.Field().DropInterval, 335);
    // The landing set the interval before the row sped the game up: the next spawn takes it.
    EXPECT_EQ(f.form.TimerSpel.Interval(), 350);
    EXPECT_TRUE(f.Field().BonusMode);
    EXPECT_TRUE(f.Field().SpawnPending);

    TPlayfield& field = f.Field();
    for (int n = 1; n <= CellCount; ++n) {
        const bool expected = n == CellNumber(26, 3) || n == CellNumber(27, 12);
        ASSERT_EQ(field.Occupied(n), expected) << n;
    }
    EXPECT_EQ(field.Grid(CellNumber(26, 3)).Special, skHV);
    EXPECT_EQ(field.Grid(CellNumber(26, 3)).Image->GetPicture(), f.form.IMGHV.GetPicture());
    EXPECT_EQ(field.Grid(CellNumber(27, 12)).Special, skB);
    EXPECT_EQ(field.Grid(CellNumber(25, 3)).Special, skNone);
}

TEST(ClearFullRows, TwoRowsAtOnceEachWithItsOwnLevelPointsAndSpeedStep) {
    BoardFixture f;
    // The piece of kind 90 fills column 6 of row 26 and columns 6 and 7 of row 27.
    f.FillRow(26, {6});
    f.FillRow(27, {6, 7});
    f.Put(CellNumber(25, 0));
    f.Put(CellNumber(20, 21), skUN);
    f.Lay(90, 26);
    f.StillTick();

    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 3", "restart 1", "restart 3", "restart 1",
                                                "restart 3"}));
    EXPECT_EQ(f.form.LevelText.Caption(), "3");
    EXPECT_EQ(f.form.Point.Caption(), std::to_string(2 + 102 + 103));
    EXPECT_EQ(f.form.VisaPoint.Caption(), "103");
    EXPECT_EQ(f.Field().DropInterval, 320);
    for (int n = 1; n <= CellCount; ++n) {
        const bool expected = n == CellNumber(27, 0) || n == CellNumber(22, 21);
        ASSERT_EQ(f.Field().Occupied(n), expected) << n;
    }
    EXPECT_EQ(f.Field().Grid(CellNumber(22, 21)).Special, skUN);
}

TEST(ClearFullRows, AnIncompleteRowBetweenFallsOneTheRowsAboveFallTwo) {
    BoardFixture f;
    f.FillRow(27);  // complete already: it waits for a landing
    f.FillRow(26, {12});
    f.FillRow(25, {5});
    f.Put(CellNumber(20, 8));
    f.Lay(50, 25);  // the single block stands on row 26 in column 5
    f.StillTick();

    EXPECT_EQ(f.form.LevelText.Caption(), "3");
    EXPECT_EQ(f.form.Point.Caption(), "207");
    EXPECT_EQ(f.Field().DropInterval, 320);
    for (int column = 0; column < 22; ++column)
        EXPECT_EQ(f.Field().Occupied(CellNumber(27, column)), column != 12) << column;
    for (int n = 1; n <= CellNumber(26, 21); ++n)
        ASSERT_EQ(f.Field().Occupied(n), n == CellNumber(22, 8)) << n;
}

TEST(ClearFullRows, RowsOnlyGoAtALanding) {
    BoardFixture f;
    f.FillRow(27);
    f.Lay(50, 3);
    f.StillTick();  // a fall, no landing
    for (int column = 0; column < 22; ++column)
        EXPECT_TRUE(f.Field().Occupied(CellNumber(27, column)));
    EXPECT_EQ(f.form.LevelText.Caption(), "1");
}

TEST(ClearFullRows, TheIntervalStepsDownFifteenAtATimeAndStopsAt35) {
    BoardFixture f;
    std::vector<int> intervals;
    for (int row = 1; row <= 22; ++row) {
        f.FillRow(27, {5});
        f.Lay(50, 27);
        f.StillTick();
        intervals.push_back(f.Field().DropInterval);
    }
    std::vector<int> expected;
    for (int k = 1; k <= 21; ++k)
        expected.push_back(350 - 15 * k);
    expected.push_back(35);  // the 22nd row leaves it there
    EXPECT_EQ(intervals, expected);
    EXPECT_EQ(intervals[20], 35);
    EXPECT_EQ(f.form.LevelText.Caption(), "23");
}

}  // namespace
}  // namespace plimbo
