/*
 * Checks piece rotation against tables of its own: kLayouts says where each code's blocks sit,
 * kTurns which code comes next, how far the bounding box moves and under what condition. Place
 * puts a piece on the board from these tables, and Look reads it back as a code and a box corner
 * while checking every cell against the layout. The tests first compare the program's rotation
 * table with the expected cycles, then try every turn at every position, then whole cycles through
 * the Up key, and last the cases in which a turn must be refused.
 */
#include "controls/rotation.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "support/board_fixture.h"

namespace plimbo {
namespace {

using testing::BoardFixture;

// Row and column from 0. It also serves as an offset, where negative parts mean up and left.
struct At {
    int row, column;
};
using Layout = std::array<std::optional<At>, 5>;
// Marks a piece cell that the layout leaves hidden, so that an entry's index stays the index of
// the piece cell.
constexpr std::nullopt_t _ = std::nullopt;

// Every orientation: the place of each shown piece cell in the piece's bounding box.
const std::map<int, Layout> kLayouts = {
    {10, {At{0, 0}, At{0, 1}, At{0, 2}, At{0, 3}, At{0, 4}}},
    {11, {At{0, 0}, At{1, 0}, At{2, 0}, At{3, 0}, At{4, 0}}},
    {20, {At{0, 0}, At{1, 0}, At{1, 1}, At{1, 2}, At{1, 3}}},
    {22, {At{0, 1}, At{0, 0}, At{1, 0}, At{2, 0}, At{3, 0}}},
    {23, {At{1, 3}, At{0, 3}, At{0, 2}, At{0, 1}, At{0, 0}}},
    {24, {At{3, 0}, At{3, 1}, At{2, 1}, At{1, 1}, At{0, 1}}},
    {30, {_, At{0, 0}, At{0, 1}, At{0, 2}, _}},
    {31, {_, At{0, 0}, At{1, 0}, At{2, 0}, _}},
    {40, {At{0, 0}, At{0, 1}, At{1, 0}, At{1, 1}, _}},
    {50, {At{0, 0}, _, _, _, _}},
    {60, {At{0, 1}, At{1, 0}, At{1, 1}, At{1, 2}, At{2, 1}}},
    {70, {At{1, 0}, At{0, 0}, At{0, 1}, At{0, 2}, At{0, 3}}},
    {72, {At{3, 1}, At{0, 0}, At{1, 0}, At{2, 0}, At{3, 0}}},
    {73, {At{0, 3}, At{1, 3}, At{1, 2}, At{1, 1}, At{1, 0}}},
    {74, {At{0, 0}, At{3, 1}, At{2, 1}, At{1, 1}, At{0, 1}}},
    {80, {_, At{0, 0}, At{0, 1}, _, _}},
    {81, {_, At{0, 0}, At{1, 0}, _, _}},
    {90, {At{0, 0}, At{1, 0}, At{1, 1}, _, _}},
    {92, {At{0, 1}, At{0, 0}, At{1, 0}, _, _}},
    {93, {At{1, 1}, At{0, 1}, At{0, 0}, _, _}},
    {94, {At{1, 0}, At{1, 1}, At{0, 1}, _, _}},
    {100, {At{2, 0}, At{1, 0}, At{1, 1}, At{0, 1}, At{3, 0}}},
    {102, {At{1, 2}, At{0, 1}, At{1, 1}, At{0, 0}, At{1, 3}}},
    {103, {At{1, 1}, At{2, 1}, At{2, 0}, At{3, 0}, At{0, 1}}},
    {104, {At{0, 1}, At{1, 2}, At{0, 2}, At{1, 3}, At{0, 0}}},
    {110, {At{0, 0}, At{1, 0}, At{1, 1}, At{2, 0}, _}},
    {112, {At{0, 2}, At{0, 1}, At{1, 1}, At{0, 0}, _}},
    {113, {At{2, 1}, At{1, 1}, At{1, 0}, At{0, 1}, _}},
    {114, {At{1, 0}, At{1, 1}, At{0, 1}, At{1, 2}, _}},
};

// Each turn: the next code, where the bounding box's top left corner goes, and the gate.
struct Turn {
    int next;
    // Added to the corner of the old layout, not to any one block. Code 10 with its corner at row
    // 10, column 5 turns into code 11 with its corner at row 6, column 7: the bar rises four rows
    // and its lowest block lands where the middle one was.
    At boxMove;
    // Left is in pixels and both limits are inclusive. Code 11 needs P2 between 40 and 380, which
    // is columns 2 ... 19; the lying bar reaches two columns to either side, so it then just fits
    // between columns 0 and 21.
    int leftCell, leftMin, leftMax;  // leftCell -1: no Left condition
    // A lower bound on the cell number keeps a turn from rising above the top. For code 10 it is
    // 88: P0 of a lying bar can be no further right than column 17, which in row 3 is cell 84, so
    // the turn is possible from row 4 on, where its four-row rise ends in row 0.
    int minCell, minNumber;          // minCell -1: no cell-number condition
};
const std::map<int, Turn> kTurns = {
    {10, {11, {-4, 2}, -1, 0, 0, 0, 88}},     {11, {10, {4, -2}, 2, 40, 380, -1, 0}},
    {20, {22, {-2, 2}, 0, 0, 400, 0, 44}},    {22, {23, {2, -2}, 0, 60, 400, 0, 44}},
    {23, {24, {-3, 1}, 0, 20, 420, 0, 44}},   {24, {20, {2, -1}, 0, 20, 380, 0, 44}},
    {30, {31, {-2, 1}, -1, 0, 0, 1, 44}},     {31, {30, {3, -1}, 2, 20, 400, -1, 0}},
    {70, {72, {-3, 2}, 0, 0, 400, 1, 66}},    {72, {73, {1, -2}, 0, 60, 400, 0, 44}},
    {73, {74, {-2, 1}, 0, 20, 420, 0, 44}},   {74, {70, {3, -1}, 0, 20, 380, 0, 44}},
    {80, {81, {-2, 1}, -1, 0, 0, 1, 44}},     {81, {80, {3, -1}, 2, 20, 400, -1, 0}},
    {90, {92, {-2, 2}, 0, 0, 360, 0, 44}},    {92, {93, {2, 0}, 0, 40, 400, 0, 44}},
    {93, {94, {-1, -1}, 0, 40, 440, 0, 44}},  {94, {90, {0, -1}, 0, 20, 400, 0, 44}},
    {100, {102, {0, 1}, 0, 0, 340, 1, 66}},   {102, {103, {0, 1}, 0, 40, 400, 0, 44}},
    {103, {104, {1, -2}, 0, 60, 420, 0, 44}}, {104, {100, {0, 0}, 0, 20, 400, 0, 44}},
    {110, {112, {-2, 1}, 0, 0, 360, 0, 44}},  {112, {113, {1, 1}, 0, 40, 400, 0, 44}},
    {113, {114, {0, -1}, 0, 40, 440, 0, 44}}, {114, {110, {0, -1}, 0, 20, 400, 0, 44}},
};

bool Inside(At at) {
    return at.row >= 0 && at.row < GridRows && at.column >= 0 && at.column < GridColumns;
}

// Puts the piece in orientation `code` with its bounding box's top left corner at `box`;
// false when a block would lie outside the playfield.
bool Place(BoardFixture& f, int code, At box) {
    const Layout& layout = kLayouts.at(code);
    // All blocks are checked before anything is written, so a false return leaves the piece as it
    // was.
    for (const auto& at : layout) {
        if (at && !Inside({box.row + at->row, box.column + at->column})) return false;
    }
    for (std::size_t k = 0; k < 5; ++k) {
        TPieceCell& cell = f.Field().Piece[k];
        cell.Shape = code;
        cell.Image->SetVisible(layout[k].has_value());
        // A hidden cell keeps its old number and picture position; only its code and visibility
        // are set.
        if (!layout[k]) continue;
        cell.Cell = CellNumber(box.row + layout[k]->row, box.column + layout[k]->column);
        PlaceAtCell(*cell.Image, cell.Cell);
    }
    return true;
}

// The shown piece cells, in the layout table's terms: the code, the bounding box's corner,
// and each cell's picture agreeing with its cell number.
struct Seen {
    int code;
    At box;
};
// Takes the smallest row and column over the shown cells, starting from values beyond the grid,
// and then compares every cell with the layout at that corner. The corner itself may be empty:
// code 24 has blocks at (3, 0) and (0, 1) but none at (0, 0). The checks are not fatal, so a
// result comes back even when one fails.
Seen Look(BoardFixture& f) {
    TPlayfield& field = f.Field();
    At box{GridRows, GridColumns};
    for (const TPieceCell& cell : field.Piece) {
        if (!cell.Image->Visible()) continue;
        EXPECT_EQ(cell.Image->Left(), ColumnOf(cell.Cell) * 20);
        EXPECT_EQ(cell.Image->Top(), RowOf(cell.Cell) * 20);
        box.row = std::min(box.row, RowOf(cell.Cell));
        box.column = std::min(box.column, ColumnOf(cell.Cell));
    }
    const int code = field.Piece[0].Shape;
    const Layout& layout = kLayouts.at(code);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(field.Piece[k].Image->Visible(), layout[k].has_value()) << code << " P" << k;
        if (layout[k] && field.Piece[k].Image->Visible()) {
            EXPECT_EQ(field.Piece[k].Cell,
                      CellNumber(box.row + layout[k]->row, box.column + layout[k]->column))
                << code << " P" << k;
        }
    }
    return {code, box};
}

TEST(RotationTable, EveryKindRunsThroughItsCycle) {
    const std::map<int, std::vector<int>> cycles = {
        {10, {10, 11}},
        {20, {20, 22, 23, 24}},
        {30, {30, 31}},
        {70, {70, 72, 73, 74}},
        {80, {80, 81}},
        {90, {90, 92, 93, 94}},
        {100, {100, 102, 103, 104}},
        {110, {110, 112, 113, 114}},
    };
    std::set<int> codes;
    for (const auto& [kind, cycle] : cycles) {
        for (std::size_t i = 0; i < cycle.size(); ++i) {
            const TRotation* turn = FindRotation(cycle[i]);
            ASSERT_NE(turn, nullptr) << cycle[i];
            EXPECT_EQ(turn->Code, cycle[i]);
            // The remainder takes the last code of a cycle back to its first: after 24 comes 20.
            EXPECT_EQ(turn->Next, cycle[(i + 1) % cycle.size()]) << cycle[i];
            codes.insert(cycle[i]);
        }
    }
    for (const TRotation& turn : RotationTable())
        EXPECT_TRUE(codes.count(turn.Code)) << "a turn for code " << turn.Code;
    // Every table code is in the set and every code in the set was found, so equal sizes mean that
    // the table holds no code twice.
    EXPECT_EQ(codes.size(), RotationTable().size());
    // The first four are kinds without turns; the others are numbers that no orientation uses.
    for (int code : {0, 40, 50, 60, 21, 71, 91, 101, 111, 12, 32})
        EXPECT_EQ(FindRotation(code), nullptr) << code;
}

// On an empty board, every code at every position where it fits: the turn happens exactly
// when the gate lets it through and every block of the next layout, shifted by the box move,
// lies inside the playfield; then the piece shows that layout there and cue 0 sounds.
TEST(RotatePiece, EveryTurnAtEveryPositionGivesTheNextLayoutShiftedByTheBoxMove) {
    // One board serves all positions, because Place sets the code and visibility of all five cells
    // and the position of every shown one, whatever the last turn left behind.
    BoardFixture f;
    int turned = 0;
    for (const auto& [code, turn] : kTurns) {
        const Layout& next = kLayouts.at(turn.next);
        int turnedHere = 0;
        for (int row = 0; row < GridRows; ++row) {
            for (int column = 0; column < GridColumns; ++column) {
                if (!Place(f, code, {row, column})) continue;
                SCOPED_TRACE("code " + std::to_string(code) + " box at row " + std::to_string(row) +
                             " column " + std::to_string(column));
                const TPlayfield& field = f.Field();
                // The gate is worked out from the piece as it lies before the turn, so it has to
                // be read before RotatePiece runs.
                bool gate = true;
                if (turn.leftCell >= 0) {
                    const int left =
                        field.Piece[static_cast<std::size_t>(turn.leftCell)].Image->Left();
                    gate = gate && left >= turn.leftMin && left <= turn.leftMax;
                }
                if (turn.minCell >= 0) {
                    gate = gate && field.Piece[static_cast<std::size_t>(turn.minCell)].Cell >=
                                       turn.minNumber;
                }
                // Passing the gate is not enough. Code 31 in row 24 goes to row 27, the last one,
                // and turns; in row 25 it would go to row 28, and must stay although its gate
                // looks only at the column.
                const At box{row + turn.boxMove.row, column + turn.boxMove.column};
                bool inside = true;
                for (const auto& at : next) {
                    if (!at) continue;
                    const At to{box.row + at->row, box.column + at->column};
                    inside = inside && Inside(to);
                    // The side walls: a turn that the gate lets through never leaves columns.
                    if (gate) {
                        EXPECT_TRUE(to.column >= 0 && to.column < GridColumns);
                    }
                }
                f.Forget();
                RotatePiece(f.Field());
                const Seen seen = Look(f);
                if (gate && inside) {
                    ++turnedHere;
                    EXPECT_EQ(seen.code, turn.next);
                    EXPECT_EQ(seen.box.row, box.row);
                    EXPECT_EQ(seen.box.column, box.column);
                    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 0"}));
                } else {
                    // A refused turn must leave the code and the corner as they were, and Look has
                    // already checked that the cells still agree with them.
                    EXPECT_EQ(seen.code, code);
                    EXPECT_EQ(seen.box.row, row);
                    EXPECT_EQ(seen.box.column, column);
                    EXPECT_TRUE(f.cues.empty());
                }
            }
        }
        // Without this a code whose turn was refused everywhere would pass unnoticed.
        EXPECT_GT(turnedHere, 0) << code;
        turned += turnedHere;
    }
    // There are 26 turns, so this asks for more than 100 successful positions per turn on average.
    EXPECT_GT(turned, 26 * 100);
}

// Starts from the layout that Lay gives and goes through the Up key, so the laid piece, the key
// handling and the table have to agree.
TEST(RotatePiece, SpawnedKindsTurnThroughWholeCyclesFromTheirSpawnLayout) {
    struct Cycle {
        int kind, turns, rows;  // a full cycle moves the piece this many rows
    };
    for (Cycle c : {Cycle{10, 2, 0}, Cycle{20, 4, -1}, Cycle{30, 2, 1}, Cycle{70, 4, -1},
                    Cycle{80, 2, 1}, Cycle{90, 4, -1}, Cycle{100, 4, 1}, Cycle{110, 4, -1}}) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        BoardFixture f;
        f.Lay(c.kind, 12, 3);
        const Seen start = Look(f);
        ASSERT_EQ(start.code, c.kind);
        // Two rounds show that the drift adds up evenly. Kind 20 moves by -2, +2, -3 and +2 rows,
        // one row up per cycle, and so ends two rows above its start; the column moves cancel out.
        for (int round = 1; round <= 2; ++round) {
            for (int t = 0; t < c.turns; ++t) {
                const Seen before = Look(f);
                f.Forget();
                f.form.window.KeyDown(tk::vk::kUp);
                const Turn& turn = kTurns.at(before.code);
                const Seen after = Look(f);
                ASSERT_EQ(after.code, turn.next);
                EXPECT_EQ(after.box.row, before.box.row + turn.boxMove.row);
                EXPECT_EQ(after.box.column, before.box.column + turn.boxMove.column);
                EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 0"}));
            }
            const Seen end = Look(f);
            EXPECT_EQ(end.code, c.kind);
            EXPECT_EQ(end.box.row, start.box.row + round * c.rows);
            EXPECT_EQ(end.box.column, start.box.column);
        }
    }
}

// A turn that stops changes nothing: cells, pictures and code stay, and no cue sounds.
void ExpectNoTurn(BoardFixture& f) {
    // Hidden cells are recorded as well, since a refused turn may not shift them either.
    std::vector<std::pair<int, tk::Rect>> before;
    for (const TPieceCell& cell : f.Field().Piece)
        before.push_back({cell.Cell, cell.Image->Bounds()});
    const int code = f.Field().Piece[0].Shape;
    // Drops cues from earlier steps of the test, which would otherwise count against the silence
    // expected below.
    f.Forget();
    f.form.window.KeyDown(tk::vk::kUp);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(f.Field().Piece[k].Cell, before[k].first) << k;
        EXPECT_EQ(f.Field().Piece[k].Image->Bounds(), before[k].second) << k;
    }
    EXPECT_EQ(f.Field().Piece[0].Shape, code);
    EXPECT_TRUE(f.cues.empty());
}

TEST(RotatePiece, RefusedByTheGate) {
    BoardFixture f;
    f.Lay(10, 3);  // P0 in cell 72, below 88
    ExpectNoTurn(f);
    MovePieceDown(f.Field());  // P0 in cell 94
    f.form.window.KeyDown(tk::vk::kUp);
    EXPECT_EQ(f.Field().Piece[0].Shape, 11);

    // From column 1 the lying bar would begin in column -1.
    ASSERT_TRUE(Place(f, 11, {10, 1}));  // upright in column 1: P2's Left 20 is below 40
    ExpectNoTurn(f);
}

TEST(RotatePiece, RefusedByOneOccupiedDestinationTheNextUpTriesAgain) {
    BoardFixture f;
    f.Lay(10, 10);  // P0 at row 10 column 5; it would go to row 6 column 7
    f.Put(CellNumber(6, 7));
    ExpectNoTurn(f);
    // Hiding the picture is enough to free the cell, so a settled block counts as present only
    // while its picture shows. The refused turn left the piece in place, and the same key now
    // succeeds without laying it again.
    f.Field().Grid(CellNumber(6, 7)).Image->Hide();
    f.form.window.KeyDown(tk::vk::kUp);
    EXPECT_EQ(f.Field().Piece[0].Shape, 11);
    EXPECT_EQ(f.Field().Piece[0].Cell, CellNumber(6, 7));
}

TEST(RotatePiece, RefusedWhenABlockWouldLeaveThePlayfield) {
    BoardFixture f;
    // P0 is in row 1, column 21, where its Left of 420 and its cell number 44 both just meet the
    // limits. The turn to code 74 would move the corner up two rows to row -1, with P0 in it.
    ASSERT_TRUE(Place(f, 73, {1, 18}));  // P0 in cell 44, the gate lets it through
    ASSERT_EQ(f.Field().Piece[0].Cell, 44);
    ExpectNoTurn(f);

    ASSERT_TRUE(Place(f, 31, {25, 10}));  // upright on the floor: the turn reaches row 28
    ExpectNoTurn(f);

    // The bar stands in rows 20 ... 22. Lying down it would take row 23, columns 9 ... 11, and the
    // settled block is in the middle of that.
    ASSERT_TRUE(Place(f, 31, {20, 10}));  // upright right on top of a settled block
    f.Put(CellNumber(23, 10));
    ExpectNoTurn(f);
}

// FindRotation returns null for these codes, and RotatePiece has to take that as no turn: no
// change and no cue.
TEST(RotatePiece, KindsWithoutTurnsDoNothing) {
    for (int code : {0, 40, 50, 60}) {
        BoardFixture f;
        f.Lay(code, 10);
        ExpectNoTurn(f);
    }
}

}  // namespace
}  // namespace plimbo
