/*
 * Checks how a piece is laid out and spawned, with a tape of scripted values in place of chance.
 * One table of expected layouts serves two tests: the first compares the piece's cells on the
 * board, the second the half-scale preview. The spawn tests follow the draws in order, because
 * normal and bonus spawns share the first draw and then part: the normal one announces the next
 * kind and refreshes the preview, the bonus one leaves both alone and starts the banner.
 */
#include "rules/spawn.h"

#include <gtest/gtest.h>

#include "support/board_fixture.h"

namespace plimbo {
namespace {

using testing::BoardFixture;
using testing::Draw;

struct SpawnCell {
    int cell;  // cell number, 1 ... 616
    bool shown;
};
// Order matters in cells: entry k is compared with Piece[k] and with the preview picture at index
// k, so sorting the numbers would break the tests. Code 70, for example, begins with its lowest
// block, cell 51.
struct SpawnLayout {
    int code;
    SpawnCell cells[5];
    int picture;  // b0 ... b11
};

// The spawn layouts, cell numbers as the game's table gives them.
constexpr bool S = true;
constexpr bool H = false;
// Entry i holds code 10 * i, which the preview test relies on when it indexes with draw + 1. The
// picture does not follow that rule: code 40 has picture 5 and code 50 has picture 4.
constexpr SpawnLayout kLayouts[] = {
    {0, {{50, S}, {7, H}, {74, S}, {9, H}, {10, S}}, 0},
    {10, {{6, S}, {7, S}, {8, S}, {9, S}, {10, S}}, 1},
    {20, {{7, S}, {29, S}, {30, S}, {31, S}, {32, S}}, 2},
    {30, {{6, H}, {7, S}, {8, S}, {9, S}, {10, H}}, 3},
    {40, {{6, S}, {7, S}, {28, S}, {29, S}, {10, H}}, 5},
    {50, {{6, S}, {7, H}, {28, H}, {29, H}, {10, H}}, 4},
    {60, {{8, S}, {29, S}, {30, S}, {31, S}, {52, S}}, 6},
    {70, {{51, S}, {29, S}, {30, S}, {31, S}, {32, S}}, 7},
    {80, {{6, H}, {7, S}, {8, S}, {9, H}, {10, H}}, 8},
    {90, {{7, S}, {29, S}, {30, S}, {31, H}, {32, H}}, 9},
    {100, {{51, S}, {29, S}, {30, S}, {8, S}, {73, S}}, 10},
    {110, {{7, S}, {29, S}, {30, S}, {51, S}, {32, H}}, 11},
};

TEST(LayOutShape, PlacesEveryCodeAsTheSpawnTableGivesIt) {
    BoardFixture f;
    for (const SpawnLayout& layout : kLayouts) {
        f.Lay(layout.code);
        for (std::size_t k = 0; k < 5; ++k) {
            const TPieceCell& cell = f.Field().Piece[k];
            const SpawnCell& want = layout.cells[k];
            SCOPED_TRACE("code " + std::to_string(layout.code) + " P" + std::to_string(k));
            EXPECT_EQ(cell.Shape, layout.code);
            EXPECT_EQ(cell.Cell, want.cell);
            EXPECT_EQ(cell.Image->Visible(), want.shown);
            // Cells count from 1 across rows of 22, and blocks are 20 pixels: cell 51 gives 50 %
            // 22 = 6, so left 120, and 50 / 22 = 2, so top 40.
            EXPECT_EQ(cell.Image->Left(), (want.cell - 1) % 22 * 20);
            EXPECT_EQ(cell.Image->Top(), (want.cell - 1) / 22 * 20);
            EXPECT_EQ(cell.Special, skNone);
            EXPECT_EQ(cell.Image->GetPicture(),
                      f.form.b[static_cast<std::size_t>(layout.picture)]->GetPicture());
        }
    }
}

// One Random(30) per cell, in the order P0 to P4, sets the kind. Hidden cells take a draw too, so
// a piece uses five values whatever its shape.
TEST(LayOutShape, SpecialBlocksTakeTheirKindsPictureShownOrHidden) {
    BoardFixture f;
    // Draws 1 ... 5 are the kinds; 0, 6 ... 29 plain; a tape value of 31 draws 1.
    for (std::uint64_t v : {1, 2, 3, 4, 5})
        f.random.Append(v);
    LayOutShape(f.Field(), 30);  // P0 and P4 are hidden cells of the bar of three
    const tk::Picture* looks[] = {&f.form.ImgS, &f.form.ImgC, &f.form.ImgB, &f.form.IMGHV,
                                  &f.form.IMGUN};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(f.Field().Piece[k].Special, static_cast<TSpecialKind>(k + 1));
        EXPECT_EQ(f.Field().Piece[k].Image->GetPicture(), looks[k]->GetPicture()) << k;
    }

    for (std::uint64_t v : {0, 6, 29, 31, 35})
        f.random.Append(v);
    LayOutShape(f.Field(), 110);
    const TSpecialKind kinds[] = {skNone, skNone, skNone, skS, skUN};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(f.Field().Piece[k].Special, kinds[k]) << k;
    EXPECT_EQ(f.form.f1.GetPicture(), f.form.b[11]->GetPicture());
    EXPECT_EQ(f.form.f4.GetPicture(), f.form.ImgS.GetPicture());
    EXPECT_EQ(f.form.f5.GetPicture(), f.form.IMGUN.GetPicture());

    // The bonus piece keeps its own picture: its blocks never settle.
    for (std::uint64_t v : {1, 2, 3, 4, 5})
        f.random.Append(v);
    LayOutShape(f.Field(), 0);
    for (const TPieceCell& cell : f.Field().Piece)
        EXPECT_EQ(cell.Image->GetPicture(), f.form.b[0]->GetPicture());
    // The kinds are drawn and stored for the bonus piece as well, though its pictures ignore them:
    // the value 3 went to P2.
    EXPECT_EQ(f.Field().Piece[2].Special, skB);
}

// Both passes draw Random(30) five times, so the ranges alone cannot tell them apart. The values
// on the tape can: had the piece taken the first five, P0 would be skS instead of plain.
TEST(SpawnPiece, NormalSpawnDrawsBonusKindThenPreviewPassThenPiecePass) {
    BoardFixture f;
    TPlayfield& field = f.Field();
    field.BonusMode = false;
    // The spawning piece takes this code, while the Random(11) draw sets the code that follows it:
    // 10 * (6 + 1) = 70.
    field.NextShape = 20;
    field.DropInterval = 335;
    SetPlayState(field, TPlayState::FastDrop);  // a fast drop ends here
    // Random(10) 0: no bonus. Random(11) 6: the next kind is 70. Preview pass: all five
    // special (not shown in the preview). Piece pass: 0, 6, 29, 30 (0), 31 (1).
    for (std::uint64_t v : {0, 6, 1, 2, 3, 4, 5, 0, 6, 29, 30, 31})
        f.random.Append(v);
    SpawnPiece(field);

    EXPECT_EQ(f.draws, (std::vector<Draw>{{10, 0},
                                          {11, 6},
                                          {30, 1},
                                          {30, 2},
                                          {30, 3},
                                          {30, 4},
                                          {30, 5},
                                          {30, 0},
                                          {30, 6},
                                          {30, 29},
                                          {30, 0},
                                          {30, 1}}));
    EXPECT_TRUE(f.cues.empty());
    EXPECT_FALSE(field.SpawnPending);
    EXPECT_FALSE(field.BonusMode);
    EXPECT_EQ(f.form.TimerSpel.Interval(), 335);
    EXPECT_EQ(field.NextShape, 70);
    // The piece is the kind that was announced, 20; only its last block is special.
    EXPECT_EQ(f.ShownCells(), (std::vector<int>{7, 29, 30, 31, 32}));
    EXPECT_EQ(field.Piece[0].Shape, 20);
    EXPECT_EQ(field.Piece[3].Special, skNone);
    EXPECT_EQ(field.Piece[4].Special, skS);
    EXPECT_EQ(f.form.f4.GetPicture(), f.form.b[2]->GetPicture());
    EXPECT_EQ(f.form.f5.GetPicture(), f.form.ImgS.GetPicture());
    // The preview shows kind 70 with plain small blocks.
    tk::Picture* preview[] = {&f.form.s1, &f.form.s2, &f.form.s3, &f.form.s4, &f.form.s5};
    // Half scale, shifted 40 left and 50 down: P0 in cell 51, column 6 and row 2, gives 60 - 40 =
    // 20 and 20 + 50 = 70.
    const int lefts[] = {20, 20, 30, 40, 50};
    const int tops[] = {70, 60, 60, 60, 60};
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_TRUE(preview[k]->Visible()) << k;
        EXPECT_EQ(preview[k]->Left(), lefts[k]) << k;
        EXPECT_EQ(preview[k]->Top(), tops[k]) << k;
        EXPECT_EQ(preview[k]->GetPicture(), f.form.Imgsmallblock.GetPicture()) << k;
    }
}

TEST(SpawnPiece, PreviewShowsEveryKindAtHalfScale) {
    BoardFixture f;
    tk::Picture* preview[] = {&f.form.s1, &f.form.s2, &f.form.s3, &f.form.s4, &f.form.s5};
    for (int draw = 0; draw <= 10; ++draw) {
        const SpawnLayout& layout = kLayouts[draw + 1];
        // One fixture serves all eleven draws, and a spawn clears SpawnPending, so it is set again
        // for the next round.
        f.Field().SpawnPending = true;
        f.Field().BonusMode = false;
        f.random.Append(0);
        f.random.Append(static_cast<std::uint64_t>(draw));
        for (int k = 0; k < 10; ++k)
            f.random.Append(0);
        SpawnPiece(f.Field());
        ASSERT_EQ(f.Field().NextShape, layout.code);
        for (std::size_t k = 0; k < 5; ++k) {
            const SpawnCell& want = layout.cells[k];
            SCOPED_TRACE("code " + std::to_string(layout.code) + " s" + std::to_string(k + 1));
            EXPECT_EQ(preview[k]->Visible(), want.shown);
            EXPECT_EQ(preview[k]->Left(), (want.cell - 1) % 22 * 10 - 40);
            EXPECT_EQ(preview[k]->Top(), (want.cell - 1) / 22 * 10 + 50);
            if (want.shown) {
                // The shown blocks of these layouts span columns 5 to 9 and rows 0 to 3, which
                // gives lefts of 10 to 50 and tops of 50 to 80.
                EXPECT_GE(preview[k]->Left(), 10);
                EXPECT_LE(preview[k]->Left(), 50);
                EXPECT_GE(preview[k]->Top(), 50);
                EXPECT_LE(preview[k]->Top(), 80);
            }
        }
    }
}

struct BonusStart {
    bool bonusModeBefore;
    std::uint64_t bonusDraw;
};

class BonusSpawn : public ::testing::TestWithParam<BonusStart> {};

TEST_P(BonusSpawn, StartsTheBannerCuesOneThenThreeAndLaysTheBonusPiece) {
    BoardFixture f;
    TPlayfield& field = f.Field();
    // A normal spawn first, so that the preview shows something (kind 100 after 50).
    field.BonusMode = false;
    field.SpawnPending = true;
    f.random.Append(0);
    f.random.Append(9);
    for (int k = 0; k < 10; ++k)
        f.random.Append(0);
    SpawnPiece(field);
    tk::Picture* preview[] = {&f.form.s1, &f.form.s2, &f.form.s3, &f.form.s4, &f.form.s5};
    std::vector<tk::Rect> previewBefore;
    for (tk::Picture* p : preview)
        previewBefore.push_back(p->Bounds());
    // Height 60 and hidden differ from what the spawn must leave, 0 and visible, so the checks
    // below cannot pass on leftovers.
    f.form.imgbonus.SetHeight(60);
    f.form.imgbonus.Hide();
    f.Forget();

    field.BonusMode = GetParam().bonusModeBefore;
    field.SpawnPending = true;
    f.random.Append(GetParam().bonusDraw);
    for (std::uint64_t v : {1, 2, 3, 4, 5})
        f.random.Append(v);
    SpawnPiece(field);

    // Random(10) is drawn even when BonusMode is already set. No Random(11) and no second pass of
    // five follow, which fits NextShape staying at 100 and the preview keeping its place.
    EXPECT_EQ(f.events, (std::vector<std::string>{"draw 10", "restart 1", "restart 3", "draw 30",
                                                  "draw 30", "draw 30", "draw 30", "draw 30"}));
    EXPECT_TRUE(field.BonusMode);
    EXPECT_FALSE(field.SpawnPending);
    EXPECT_EQ(f.form.imgbonus.Height(), 0);
    EXPECT_TRUE(f.form.imgbonus.Visible());
    EXPECT_TRUE(f.form.TimerBonusup.Enabled());
    EXPECT_EQ(field.Piece[0].Shape, 0);
    EXPECT_EQ(f.ShownCells(), (std::vector<int>{50, -1, 74, -1, 10}));
    EXPECT_EQ(field.NextShape, 100);
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(preview[k]->Bounds(), previewBefore[k]) << k;
}

// With the mode set, the bonus comes whether the draw is 0 or 1. With it clear, the draw has to be
// 1, given once as 1 and once as 11, which Random(10) also turns into 1.
INSTANTIATE_TEST_SUITE_P(WhenBonusModeIsSetOrDrawn, BonusSpawn,
                         ::testing::Values(BonusStart{true, 0}, BonusStart{true, 1},
                                           BonusStart{false, 1}, BonusStart{false, 11}));

TEST(SpawnPiece, ANormalSpawnRollsTheBannerUpOnlyWhenItStandsAtFullHeight) {
    for (int height : {100, 90}) {
        // A fresh fixture per height keeps the timer enabled at 100 from carrying over to 90.
        BoardFixture f;
        f.Field().BonusMode = false;
        f.form.imgbonus.Show();
        f.form.imgbonus.SetHeight(height);
        for (int k = 0; k < 12; ++k)
            f.random.Append(0);
        SpawnPiece(f.Field());
        EXPECT_EQ(f.form.Timerbonusdown.Enabled(), height == 100) << height;
    }
}

}  // namespace
}  // namespace plimbo
