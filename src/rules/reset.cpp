/*
 * Prepares a new game: starting values, an empty grid, and random rubble in the lowest rows.
 * ClearGrid has to run before LayRubble, which neither hides the cells it skips nor resets the
 * kind of plain blocks.
 */
#include "rules/reset.h"

namespace plimbo {

namespace {
constexpr int kFirstRubbleCell = 501;  // columns 16 ... 21 of row 22, then rows 23 ... 27
}

void ResetGameVariables(TPlayfield& field) {
    field.NextShape = kFirstNextShape;
    // Makes the first spawn a bonus piece; NextShape waits for the first normal one.
    field.BonusMode = true;
    field.VisaPoint->SetTop(kPopupParkedTop);
    SetLevel(field, 1);
    SetScore(field, 0);
    field.DropInterval = kStartDropInterval;
}

void ClearGrid(TPlayfield& field) {
    for (int n = 1; n <= CellCount; ++n) {
        TGridCell& cell = field.Grid(n);
        cell.Image->Hide();
        cell.Image->SetTransparent(true);
        cell.Special = skNone;
    }
}

void LayRubble(TPlayfield& field) {
    for (int n = kFirstRubbleCell; n <= CellCount; ++n) {
        if (field.Random(10) >= 7) continue;  // three in ten stay empty
        TGridCell& cell = field.Grid(n);
        cell.Image->AssignPicture(*field.Store.b[4]);
        cell.Image->Show();
        // Draws of 1 to 5 out of 0 to 19 give a special block, a quarter of the rubble; the others
        // keep the plain picture.
        const int s = field.Random(20);
        if (s >= skS && s <= skUN) {
            cell.Special = static_cast<TSpecialKind>(s);
            cell.Image->AssignPicture(*field.Store.ForSpecial(cell.Special));
        }
    }
}

}  // namespace plimbo
