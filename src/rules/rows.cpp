#include "rules/rows.h"

#include "sound/audio.h"

namespace plimbo {

namespace {

bool RowComplete(const TPlayfield& field, int first) {
    for (int n = first; n < first + GridColumns; ++n) {
        if (!field.Occupied(n)) return false;
    }
    return true;
}

}  // namespace

void ClearFullRows(TPlayfield& field) {
    // One pass from the top finds them all: only rows above a cleared one move, and those
    // were looked at already.
    for (int row = 0; row < GridRows; ++row) {
        const int first = CellNumber(row, 0);
        if (!RowComplete(field, first)) continue;
        field.Audio->RestartCue(TCue::Row);
        field.Audio->RestartCue(TCue::Land);
        field.BonusMode = true;
        SetLevel(field, field.Level + 1);
        const tk::Picture& middle = *field.Piece[2].Image;
        AwardPoints(field, 100 + field.Level, middle.Left(), middle.Top());
        if (field.DropInterval > kStepWhileAbove) field.DropInterval -= kDropIntervalStep;
        for (int n = first; n < first + GridColumns; ++n) {
            field.Grid(n).Image->Hide();
            field.Grid(n).Special = skNone;
        }
        // Upwards from the cleared row, so that every block moves exactly once.
        for (int j = first - 1; j >= 1; --j) {
            if (field.Occupied(j)) MoveBlock(field, j, j + GridColumns);
        }
    }
}

}  // namespace plimbo
