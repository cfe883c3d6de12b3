#include "rules/bonus.h"

#include <gtest/gtest.h>

#include <utility>

#include "support/board_fixture.h"

namespace plimbo {
namespace {

using testing::BoardFixture;

// The bonus piece as laid: P0 in cell 50 (row 2, column 5), P2 in 74 (row 3, column 7),
// P4 in 10 (row 0, column 9).
struct Bite {
    TSpecialKind kind;
    int columns;    // the bonus piece shifted sideways first
    std::size_t k;  // the piece cell over the target
    int points;
};

class BonusBiteKinds : public ::testing::TestWithParam<Bite> {};

TEST_P(BonusBiteKinds, TheBonusBlockVanishesAndTheTargetGoesByItsKind) {
    const Bite bite = GetParam();
    BoardFixture f;
    f.Lay(0, 0, bite.columns);
    TPlayfield& field = f.Field();
    const int target = field.Piece[bite.k].Cell + 22;
    const int row = RowOf(target);
    f.Put(target, bite.kind);
    if (bite.kind == skC) {  // the other kinds in the row turn into S blocks too
        const std::pair<int, TSpecialKind> others[] = {{0, skB}, {13, skHV}, {21, skUN}};
        for (auto [column, kind] : others) {
            if (column != ColumnOf(target)) f.Put(CellNumber(row, column), kind);
        }
    }
    f.StillTick();

    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 5"}));
    EXPECT_FALSE(field.Piece[bite.k].Image->Visible());
    EXPECT_EQ(f.form.Point.Caption(), std::to_string(bite.points));
    if (bite.points > 0) {
        EXPECT_EQ(f.form.VisaPoint.Caption(), std::to_string(bite.points));
        EXPECT_EQ(f.form.VisaPoint.Left(), ColumnOf(target) * 20);
        EXPECT_EQ(f.form.VisaPoint.Top(), row * 20);
    }
    const bool stays = bite.kind == skS || bite.kind == skC;
    EXPECT_EQ(field.Occupied(target), stays);
    if (bite.kind == skS) {
        EXPECT_EQ(field.Grid(target).Special, skS);
        EXPECT_EQ(field.Grid(target).Image->GetPicture(), f.form.ImgS.GetPicture());
    }
    if (bite.kind == skC) {
        for (int column = 0; column < 22; ++column) {
            const TGridCell& cell = field.Grid(CellNumber(row, column));
            EXPECT_TRUE(cell.Image->Visible()) << column;
            EXPECT_EQ(cell.Special, skS) << column;
            EXPECT_EQ(cell.Image->GetPicture(), f.form.ImgS.GetPicture()) << column;
        }
    }
    // The other bonus blocks fall on; bonus mode goes on with no spawn pending.
    for (std::size_t k : {0u, 2u, 4u}) {
        if (k != bite.k) {
            EXPECT_TRUE(field.Piece[k].Image->Visible()) << k;
        }
    }
    EXPECT_EQ(f.form.f5.Top(), 20);
    EXPECT_TRUE(field.BonusMode);
    EXPECT_FALSE(field.SpawnPending);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BonusBiteKinds,
                         ::testing::Values(Bite{skNone, 0, 2, 50}, Bite{skS, 0, 0, 0},
                                           Bite{skC, 0, 2, 0},
                                           Bite{skC, -5, 0, 0},  // the C block in column 0
                                           Bite{skC, 12, 4, 0},  // ... and in column 21
                                           Bite{skB, 0, 4, 500}, Bite{skHV, 0, 0, 100},
                                           Bite{skUN, 3, 2, 100}));

TEST(BonusBite, TwoBitesInOneTickBothScoreThePopUpShowsTheLaterOne) {
    BoardFixture f;
    f.Lay(0);
    f.Put(72, skB);  // under P0: 500
    f.Put(32);       // under P4: 50
    f.StillTick();
    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 5", "restart 5"}));
    EXPECT_EQ(f.form.Point.Caption(), "550");
    EXPECT_EQ(f.form.VisaPoint.Caption(), "50");
    EXPECT_EQ(f.form.VisaPoint.Left(), 180);
    EXPECT_EQ(f.form.VisaPoint.Top(), 20);
    EXPECT_FALSE(f.Field().Occupied(72));
    EXPECT_FALSE(f.Field().Occupied(32));
    EXPECT_EQ(f.ShownCells(), (std::vector<int>{-1, -1, 96, -1, -1}));
}

TEST(BonusBite, ABlockReachesTheFloorOnTheTickAnotherBites) {
    BoardFixture f;
    f.Lay(0, 24);  // P2 in row 27, P0 in row 26 over a block, P4 in row 24
    f.Put(CellNumber(27, 5));
    f.StillTick();
    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 5"}));
    EXPECT_EQ(f.form.Point.Caption(), "50");
    EXPECT_FALSE(f.Field().Occupied(CellNumber(27, 5)));
    EXPECT_EQ(f.ShownCells(), (std::vector<int>{-1, -1, -1, -1, CellNumber(25, 9)}));
    EXPECT_TRUE(f.Field().BonusMode);
}

TEST(BonusMode, EndsOnTheTickTheLastBlockDropsOffTheFloor) {
    BoardFixture f;
    f.Lay(0);
    for (int tick = 1; tick <= 27; ++tick) {
        f.StillTick();
        ASSERT_TRUE(f.Field().BonusMode) << tick;
        ASSERT_FALSE(f.Field().SpawnPending) << tick;
    }
    EXPECT_EQ(f.ShownCells(), (std::vector<int>{-1, -1, -1, -1, CellNumber(27, 9)}));
    f.StillTick();  // the 28th: the last block drops out and bonus mode ends at once
    EXPECT_FALSE(f.Field().BonusMode);
    EXPECT_TRUE(f.Field().SpawnPending);
    EXPECT_TRUE(f.cues.empty());
    EXPECT_EQ(f.form.Point.Caption(), "0");

    f.Forget();
    f.random.Append(0);  // no bonus this time
    f.form.TimerSpelTimer();
    ASSERT_GE(f.draws.size(), 2u);
    EXPECT_EQ(f.draws[0].n, 10);
    EXPECT_EQ(f.draws[1].n, 11);  // a normal spawn
}

TEST(BonusMode, EndsOnTheTickAfterTheLastBiteAndTheNextTickSpawns) {
    BoardFixture f;
    f.Lay(0);
    for (int n : {72, 96, 32})
        f.Put(n);
    f.StillTick();
    EXPECT_EQ(f.form.Point.Caption(), "150");
    EXPECT_EQ(f.ShownCells(), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_TRUE(f.Field().BonusMode);
    EXPECT_FALSE(f.Field().SpawnPending);

    f.StillTick();
    EXPECT_FALSE(f.Field().BonusMode);
    EXPECT_TRUE(f.Field().SpawnPending);
    EXPECT_EQ(f.draws.size(), 2u * 615);  // no spawn yet

    f.Forget();
    f.random.Append(0);  // no bonus this time
    f.form.TimerSpelTimer();
    ASSERT_GE(f.draws.size(), 2u);
    EXPECT_EQ(f.draws[0].n, 10);
    EXPECT_EQ(f.draws[1].n, 11);
}

TEST(BonusMode, TheIntervalIsCappedAt200OnlyFromAbove) {
    struct Case {
        int before, after;
    };
    for (Case c : {Case{350, 200}, Case{201, 200}, Case{200, 200}, Case{51, 51}, Case{35, 35}}) {
        BoardFixture f;
        f.Lay(0);
        f.form.TimerSpel.SetInterval(c.before);
        f.StillTick();
        EXPECT_EQ(f.form.TimerSpel.Interval(), c.after) << c.before;
    }
}

}  // namespace
}  // namespace plimbo
