/*
 * Turns the falling piece by table lookup: the code in Piece[0].Shape picks a row, the row's gate
 * tests where the piece stands, and its moves give the shown cells new rows and columns.
 * RotatePiece works out and tests the destinations before it changes anything, so a refused turn
 * leaves cells, images and code as they were and plays no sound. The code stored on success picks
 * the row for the next turn.
 */
#include "controls/rotation.h"

#include <algorithm>

#include "sound/audio.h"

namespace plimbo {

namespace {

// No move at all, unlike M(0, 0), whose cell is still tested and placed.
constexpr std::optional<TCellMove> kNone = std::nullopt;
constexpr TCellMove M(int rows, int columns) {
    return {rows, columns};
}
constexpr int kNoGate = -1;

// Following Next leads back to the first code after two or four turns. Over such a round the moves
// of each shown cell must add up to the same total, or the blocks drift apart. For 20, 22, 23 and
// 24, cell 0 gets rows -2 + 3 - 1 - 1 = -1 and columns 3 + 0 - 2 - 1 = 0, and so do the other
// four; 10 and 11 cancel out.
constexpr std::array<TRotation, 26> kRotationTable = {{
    {10, 11, kNoGate, 0, 0, 0, 88, {M(-4, 2), M(-3, 1), M(-2, 0), M(-1, -1), M(0, -2)}},
    {11, 10, 2, 40, 380, kNoGate, 0, {M(4, -2), M(3, -1), M(2, 0), M(1, 1), M(0, 2)}},
    {20, 22, 0, 0, 400, 0, 44, {M(-2, 3), M(-3, 2), M(-2, 1), M(-1, 0), M(0, -1)}},
    {22, 23, 0, 60, 400, 0, 44, {M(3, 0), M(2, 1), M(1, 0), M(0, -1), M(-1, -2)}},
    {23, 24, 0, 20, 420, 0, 44, {M(-1, -2), M(0, -1), M(-1, 0), M(-2, 1), M(-3, 2)}},
    {24, 20, 0, 20, 380, 0, 44, {M(-1, -1), M(0, -2), M(1, -1), M(2, 0), M(3, 1)}},
    {30, 31, kNoGate, 0, 0, 1, 44, {kNone, M(-2, 1), M(-1, 0), M(0, -1), kNone}},
    {31, 30, 2, 20, 400, kNoGate, 0, {kNone, M(3, -1), M(2, 0), M(1, 1), kNone}},
    {70, 72, 0, 0, 400, 1, 66, {M(-1, 3), M(-3, 2), M(-2, 1), M(-1, 0), M(0, -1)}},
    {72, 73, 0, 60, 400, 0, 44, {M(-2, 0), M(2, 1), M(1, 0), M(0, -1), M(-1, -2)}},
    {73, 74, 0, 20, 420, 0, 44, {M(-2, -2), M(0, -1), M(-1, 0), M(-2, 1), M(-3, 2)}},
    {74, 70, 0, 20, 380, 0, 44, {M(4, -1), M(0, -2), M(1, -1), M(2, 0), M(3, 1)}},
    {80, 81, kNoGate, 0, 0, 1, 44, {kNone, M(-2, 1), M(-1, 0), kNone, kNone}},
    {81, 80, 2, 20, 400, kNoGate, 0, {kNone, M(3, -1), M(2, 0), kNone, kNone}},
    {90, 92, 0, 0, 360, 0, 44, {M(-2, 3), M(-3, 2), M(-2, 1), kNone, kNone}},
    {92, 93, 0, 40, 400, 0, 44, {M(3, 0), M(2, 1), M(1, 0), kNone, kNone}},
    {93, 94, 0, 40, 440, 0, 44, {M(-1, -2), M(0, -1), M(-1, 0), kNone, kNone}},
    {94, 90, 0, 20, 400, 0, 44, {M(-1, -1), M(0, -2), M(1, -1), kNone, kNone}},
    {100, 102, 0, 0, 340, 1, 66, {M(-1, 3), M(-1, 2), M(0, 1), M(0, 0), M(-2, 4)}},
    {102, 103, 0, 40, 400, 0, 44, {M(0, 0), M(2, 1), M(1, 0), M(3, 1), M(-1, -1)}},
    {103, 104, 0, 60, 420, 0, 44, {M(0, -2), M(0, -1), M(-1, 0), M(-1, 1), M(1, -3)}},
    {104, 100, 0, 20, 400, 0, 44, {M(2, -1), M(0, -2), M(1, -1), M(-1, -2), M(3, 0)}},
    {110, 112, 0, 0, 360, 0, 44, {M(-2, 3), M(-3, 2), M(-2, 1), M(-4, 1), kNone}},
    {112, 113, 0, 40, 400, 0, 44, {M(3, 0), M(2, 1), M(1, 0), M(1, 2), kNone}},
    {113, 114, 0, 40, 440, 0, 44, {M(-1, -2), M(0, -1), M(-1, 0), M(1, 0), kNone}},
    {114, 110, 0, 20, 400, 0, 44, {M(-1, -1), M(0, -2), M(1, -1), M(1, -3), kNone}},
}};

// A gate condition applies only while the piece cell it names is shown.
constexpr bool GatesNamePieceCells() {
    for (const TRotation& turn : kRotationTable) {
        if (turn.LeftCell < kNoGate || turn.LeftCell > 4) return false;
        if (turn.MinCell < kNoGate || turn.MinCell > 4) return false;
    }
    return true;
}
// GateOpen casts these numbers to unsigned indexes into the five piece cells, so a wrong row must
// stop the build here.
static_assert(GatesNamePieceCells(), "a gate names piece cell 0 ... 4, or kNoGate");

bool GateOpen(const TPlayfield& field, const TRotation& turn) {
    if (turn.LeftCell != kNoGate) {
        const TPieceCell& cell = field.Piece[static_cast<std::size_t>(turn.LeftCell)];
        const int left = cell.Image->Left();
        // Both ends of the range pass: under code 20, cell 0 may turn with Left at 0 or 400, but
        // not at 420.
        if (cell.Image->Visible() && (left < turn.LeftMin || left > turn.LeftMax)) return false;
    }
    if (turn.MinCell != kNoGate) {
        const TPieceCell& cell = field.Piece[static_cast<std::size_t>(turn.MinCell)];
        if (cell.Image->Visible() && cell.Cell < turn.MinCellNumber) return false;
    }
    return true;
}

}  // namespace

const std::array<TRotation, 26>& RotationTable() {
    return kRotationTable;
}

// Null means that the code has no turn; otherwise the pointer is into the constant table and stays
// valid.
const TRotation* FindRotation(int code) {
    const auto it = std::find_if(kRotationTable.begin(), kRotationTable.end(),
                                 [code](const TRotation& t) { return t.Code == code; });
    return it == kRotationTable.end() ? nullptr : &*it;
}

void RotatePiece(TPlayfield& field) {
    const TRotation* turn = FindRotation(field.Piece[0].Shape);
    if (turn == nullptr || !GateOpen(field, *turn)) return;

    // Destinations from each shown cell's row and column. One outside the playfield refuses
    // the turn before any grid cell is looked at, so nothing wraps or leaves cells 1 ... 616.
    std::array<int, 5> destination{};
    for (std::size_t k = 0; k < 5; ++k) {
        const TPieceCell& cell = field.Piece[k];
        if (!cell.Image->Visible() || !turn->Moves[k]) continue;
        const int row = RowOf(cell.Cell) + turn->Moves[k]->Rows;
        const int column = ColumnOf(cell.Cell) + turn->Moves[k]->Columns;
        if (row < 0 || row >= GridRows || column < 0 || column >= GridColumns) return;
        // Cell numbers start at 1, so a 0 left in destination marks a cell that stays put. Under
        // code 10, cell 0 at row 10, column 5 goes to row 6, column 7.
        destination[k] = CellNumber(row, column);
    }
    for (std::size_t k = 0; k < 5; ++k) {
        if (destination[k] != 0 && field.Occupied(destination[k])) return;
    }

    field.Audio->RestartCue(TCue::Turn);
    // Cell and image must move together: ShiftPiece finds the wall by the image's Left but settled
    // blocks by Cell.
    for (std::size_t k = 0; k < 5; ++k) {
        if (destination[k] == 0) continue;
        field.Piece[k].Cell = destination[k];
        PlaceAtCell(*field.Piece[k].Image, destination[k]);
    }
    field.Piece[0].Shape = turn->Next;
}

}  // namespace plimbo
