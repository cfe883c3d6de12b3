/*
 * Lets a bonus piece eat settled blocks and ends it once it is used up. Both functions go by
 * picture visibility alone: a bite hides the bonus block, and the bookkeeping that finds none
 * shown requests the next spawn. Points pass through AwardPoints, which also places the pop-up.
 */
#include "rules/bonus.h"

#include <algorithm>

#include "sound/audio.h"

namespace plimbo {

namespace {

// A bitten C block turns its whole row into S blocks.
void FillRowWithS(TPlayfield& field, int cell) {
    const int first = CellNumber(RowOf(cell), 0);
    for (int n = first; n < first + GridColumns; ++n) {
        TGridCell& target = field.Grid(n);
        target.Image->AssignPicture(*field.Store.ImgS);
        target.Special = skS;
        target.Image->Show();
    }
}

}  // namespace

void BonusBookkeeping(TPlayfield& field) {
    // Only ever shortens the interval: 350 becomes 200, while a fast drop's 51 stays.
    if (field.TimerSpel->Interval() > kBonusInterval) field.TimerSpel->SetInterval(kBonusInterval);
    const bool anyShown = std::any_of(field.Piece.begin(), field.Piece.end(),
                                      [](const TPieceCell& c) { return c.Image->Visible(); });
    if (!anyShown) {
        field.BonusMode = false;
        field.SpawnPending = true;
    }
}

void BonusBite(TPlayfield& field) {
    for (TPieceCell& cell : field.Piece) {
        if (!cell.Image->Visible()) continue;
        // No shown block may be in row 27 here, since Grid asserts on numbers above 616: cell 595
        // would give 617.
        const int below = cell.Cell + GridColumns;
        if (!field.Occupied(below)) continue;
        field.Audio->RestartCue(TCue::Bite);
        TGridCell& target = field.Grid(below);
        const int left = target.Image->Left();
        const int top = target.Image->Top();
        switch (target.Special) {
            case skNone:
                target.Image->Hide();
                AwardPoints(field, 50, left, top);
                break;
            case skS:
                break;
            // No points, and empty cells of the row fill too; a later bonus block over this row
            // then meets S blocks, which survive.
            case skC:
                FillRowWithS(field, below);
                break;
            case skB:
                target.Image->Hide();
                AwardPoints(field, 500, left, top);
                break;
            case skHV:
            case skUN:
                target.Image->Hide();
                AwardPoints(field, 100, left, top);
                break;
        }
        cell.Image->Hide();
    }
}

}  // namespace plimbo
