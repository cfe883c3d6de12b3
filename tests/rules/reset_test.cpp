/*
 * Checks what ResetGame leaves in the grid, once with TimerCool enabled and once with it disabled.
 * With the timer on, the reset made by StartUp empties the grid and draws nothing. With it off, a
 * tape of scripted random values decides which bottom cells get a block and of what kind. The
 * second test compares the recorded draws first and the resulting cells after them, so both the
 * order of the draws and their effect are pinned.
 */
#include "rules/reset.h"

#include <gtest/gtest.h>

#include "support/form_fixture.h"

namespace plimbo {
namespace {

using testing::Draw;
using testing::FormFixture;

TEST(ResetGame, WhileTheAttractAnimationRunsTheGridEndsEmptyWithoutDraws) {
    FormFixture f;
    f.StartUp();  // the activation's reset finds TimerCool enabled
    EXPECT_TRUE(f.draws.empty());
    for (int n = 1; n <= CellCount; ++n)
        EXPECT_FALSE(f.form.Playfield().Occupied(n)) << n;
    const TPlayfield& field = f.form.Playfield();
    EXPECT_EQ(field.NextShape, 50);
    EXPECT_TRUE(field.BonusMode);
    EXPECT_TRUE(field.SpawnPending);
    EXPECT_EQ(field.DropInterval, 350);
    EXPECT_EQ(f.form.Point.Caption(), "0");
    EXPECT_EQ(f.form.LevelText.Caption(), "1");
}

TEST(ResetGame, LaysRubbleOnCells501To616WithItsDrawsInOrder) {
    FormFixture f;
    f.StartUp();
    // Left enabled, the timer would send the reset down the path of the test above, with no rubble
    // and no draws.
    f.form.TimerCool.Disable();
    // Cell 501: 7 stays empty. 502: a block, 20 + 1 = skS. 503: a block, plain (0).
    // 504: a block, 5 = skUN. 505: 9 empty. The rest: the tape value 6 (a block), then 19.
    for (std::uint64_t v : {7, 3, 21, 0, 0, 6, 5, 9})
        f.random.Append(v);
    // Cells 506 to 616 take two values each, 222 in all; an empty cell takes one, as no kind is
    // drawn for it.
    for (int n = 506; n <= CellCount; ++n) {
        f.random.Append(6);
        f.random.Append(19);
    }
    f.form.Cell(200).Show();  // an old block is cleared
    f.form.Playfield().Grid(200).Special = skB;
    f.ClearRecords();
    f.form.ResetGame();

    std::vector<Draw> expected = {{10, 7}, {10, 3}, {20, 1}, {10, 0},
                                  {20, 0}, {10, 6}, {20, 5}, {10, 9}};
    for (int n = 506; n <= CellCount; ++n) {
        expected.push_back({10, 6});
        expected.push_back({20, 19});
    }
    EXPECT_EQ(f.draws, expected);

    TPlayfield& field = f.form.Playfield();
    for (int n = 1; n <= 500; ++n)
        ASSERT_FALSE(field.Occupied(n)) << "rubble above cell 501: " << n;
    EXPECT_EQ(field.Grid(200).Special, skNone);
    EXPECT_FALSE(field.Occupied(501));
    EXPECT_FALSE(field.Occupied(505));
    EXPECT_EQ(field.Grid(502).Special, skS);
    EXPECT_EQ(field.Grid(502).Image->GetPicture(), f.form.ImgS.GetPicture());
    EXPECT_EQ(field.Grid(503).Special, skNone);
    EXPECT_EQ(field.Grid(503).Image->GetPicture(), f.form.b[4]->GetPicture());
    EXPECT_EQ(field.Grid(504).Special, skUN);
    EXPECT_EQ(field.Grid(504).Image->GetPicture(), f.form.IMGUN.GetPicture());
    for (int n = 506; n <= CellCount; ++n)
        ASSERT_TRUE(field.Occupied(n)) << n;
    EXPECT_TRUE(field.Grid(616).Image->Transparent());
}

}  // namespace
}  // namespace plimbo
