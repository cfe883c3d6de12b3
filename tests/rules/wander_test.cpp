/*
 * Runs WanderBlocks over a field of 22 columns and 28 rows with scripted random draws and checks
 * where the blocks end up. The tests after the first place blocks on a BoardFixture, queue one
 * draw per visited cell through Wander, and then look at which cells are occupied. Cells are
 * numbered from 1, row by row, so a step right adds 1 and a step down adds 22. The pass climbs
 * through the numbers, so a block pushed forward is met again in the same pass.
 */
#include "rules/wander.h"

#include <gtest/gtest.h>

#include <map>

#include "support/board_fixture.h"

namespace plimbo {
namespace {

using testing::BoardFixture;

// One pass of WanderBlocks with the draw d for cell n taken from `draws` (0 elsewhere).
void Wander(BoardFixture& f, const std::map<int, int>& draws) {
    // The pass draws for empty cells too, so value number n on the tape belongs to cell n. Queuing
    // just the chosen draws would hand them to cells 1, 2 and so on. One pass uses up all 615,
    // which keeps repeated calls on one fixture aligned.
    for (int n = 1; n <= 615; ++n) {
        const auto it = draws.find(n);
        f.random.Append(static_cast<std::uint64_t>(it == draws.end() ? 0 : it->second));
    }
    WanderBlocks(f.Field());
}

TEST(WanderBlocks, DrawsOnceForEachCellOneTo615WhateverItHolds) {
    BoardFixture f;
    f.FillRow(27, {}, skHV);
    f.FillRow(0, {3}, skUN);
    f.FillRow(10, {});
    f.Put(616, skUN);
    f.Lay(20, 5);
    WanderBlocks(f.Field());
    ASSERT_EQ(f.draws.size(), 615u);
    for (const auto& draw : f.draws)
        ASSERT_EQ(draw.n, 5);
    EXPECT_TRUE(f.cues.empty());

    // A whole tick without a spawn draws just those.
    f.Forget();
    f.form.TimerSpelTimer();
    EXPECT_EQ(f.draws.size(), 615u);
}

struct Move {
    const char* what;
    TSpecialKind kind;
    int cell;
    int draw;
    int to;  // where the block ends, the same cell when it stays
};

class Wandering : public ::testing::TestWithParam<Move> {};

TEST_P(Wandering, MovesOnlyIntoAFreeNeighbourInsideThePlayfield) {
    const Move m = GetParam();
    BoardFixture f;
    f.Put(m.cell, m.kind);
    Wander(f, {{m.cell, m.draw}});
    // Going through all 616 cells shows that the block was neither lost nor left behind as a
    // second copy.
    for (int n = 1; n <= CellCount; ++n)
        ASSERT_EQ(f.Field().Occupied(n), n == m.to) << n;
    EXPECT_EQ(f.Field().Grid(m.to).Special, m.kind);
    const tk::Picture& look = m.kind == skHV ? f.form.IMGHV : f.form.IMGUN;
    EXPECT_EQ(f.Field().Grid(m.to).Image->GetPicture(), look.GetPicture());
    if (m.to != m.cell) {
        EXPECT_EQ(f.Field().Grid(m.cell).Special, skNone);
    }
}

// Cells 22 and 23 are consecutive numbers, but one ends row 0 and the other starts row 1, so their
// cases show that a sideways step does not wrap round.
INSTANTIATE_TEST_SUITE_P(
    Cases, Wandering,
    ::testing::Values(
        Move{"HVRight", skHV, 100, 1, 101}, Move{"HVLeft", skHV, 100, 2, 99},
        Move{"HVIgnoresUpDown3", skHV, 100, 3, 100}, Move{"HVIgnoresUpDown4", skHV, 100, 4, 100},
        Move{"HVStays0", skHV, 100, 0, 100}, Move{"UNDown", skUN, 100, 3, 122},
        Move{"UNUp", skUN, 100, 4, 78}, Move{"UNIgnoresSideways1", skUN, 100, 1, 100},
        Move{"UNIgnoresSideways2", skUN, 100, 2, 100}, Move{"HVColumn21NotRight", skHV, 22, 1, 22},
        Move{"HVColumn0NotLeft", skHV, 23, 2, 23}, Move{"HVColumn0Right", skHV, 23, 1, 24},
        Move{"UNRow27NotDown", skUN, 605, 3, 605}, Move{"UNRow0NotUp", skUN, 12, 4, 12},
        Move{"UNRow0Down", skUN, 12, 3, 34}, Move{"UNRow1Up", skUN, 34, 4, 12}),
    [](const ::testing::TestParamInfo<Move>& p) { return std::string(p.param.what); });

TEST(WanderBlocks, ABlockBoxedInNeverMoves) {
    for (int d = 0; d < 5; ++d) {
        BoardFixture f;
        f.Put(100, skHV);
        f.Put(99);
        f.Put(101);
        f.Put(300, skUN);
        f.Put(278, skS);
        f.Put(322, skHV);  // an HV block below; its own draw is 0
        Wander(f, {{100, d}, {300, d}});
        EXPECT_TRUE(f.Field().Occupied(100) && f.Field().Grid(100).Special == skHV) << d;
        EXPECT_TRUE(f.Field().Occupied(300) && f.Field().Grid(300).Special == skUN) << d;
        // Six blocks were placed, so a count of six rules out a lost or doubled one.
        int shown = 0;
        for (int n = 1; n <= CellCount; ++n)
            shown += f.Field().Occupied(n) ? 1 : 0;
        EXPECT_EQ(shown, 6) << d;
    }
}

TEST(WanderBlocks, Cell616IsNeverVisited) {
    for (TSpecialKind kind : {skHV, skUN}) {
        BoardFixture f;
        f.Put(616, kind);
        for (int d = 1; d < 5; ++d)
            Wander(f, {{615, d}, {594, d}});
        EXPECT_TRUE(f.Field().Occupied(616));
        // An HV block going left from 616 would land on 615, and a UN block going up on 616 - 22 =
        // 594.
        EXPECT_FALSE(f.Field().Occupied(615));
        EXPECT_FALSE(f.Field().Occupied(594));
    }
}

TEST(WanderBlocks, ABlockMovedRightOrDownDrawsAgainLeftOrUpOnlyOnce) {
    struct Case {
        TSpecialKind kind;
        std::map<int, int> draws;
        int to;
    };
    // In the first case the block is met at 100, 101 and 102, and stops at 103 because that cell
    // draws 0.
    const Case cases[] = {
        {skHV, {{100, 1}, {101, 1}, {102, 1}}, 103},  // right three times in one pass
        {skHV, {{100, 1}, {101, 2}}, 100},            // right, then back
        {skUN, {{100, 3}, {122, 3}}, 144},            // down twice
        {skHV, {{100, 2}, {99, 2}}, 99},              // 99 was visited before 100
        {skUN, {{100, 4}, {78, 4}}, 78},
    };
    for (const Case& c : cases) {
        BoardFixture f;
        f.Put(100, c.kind);
        Wander(f, c.draws);
        EXPECT_TRUE(f.Field().Occupied(c.to)) << c.to;
        EXPECT_EQ(f.Field().Grid(c.to).Special, c.kind) << c.to;
    }
}

TEST(WanderBlocks, ABlockMovedEarlierInThePassCanBlockALaterOne) {
    BoardFixture f;
    f.Put(100, skHV);
    f.Put(101 + 22, skUN);
    // Cell 100 is visited first and fills 101, whose own draw of 0 keeps the block there. When
    // cell 123 then draws up, 123 - 22 = 101 is already taken.
    Wander(f, {{100, 1}, {101, 0}, {123, 4}});
    EXPECT_TRUE(f.Field().Occupied(101));
    EXPECT_TRUE(f.Field().Occupied(123));  // the cell above it was taken on cell 100's visit
    EXPECT_FALSE(f.Field().Occupied(100));
}

}  // namespace
}  // namespace plimbo
