/*
 * Decides whether the falling piece can move, moves it, and otherwise settles it into the grid.
 * TestFall must approve a step before MovePieceDown, which checks nothing itself. Landing copies
 * picture and kind into the grid cells and can end the game.
 */
#include "rules/fall.h"

#include "sound/audio.h"

namespace plimbo {

namespace {
constexpr int kBottomRowTop = kPlayfieldHeight - CellSize;  // 540 pixels
}

bool TestFall(TPlayfield& field) {
    bool canFall = true;
    for (TPieceCell& cell : field.Piece) {
        if (!cell.Image->Visible()) continue;
        // The floor first: the cell under a block is looked at only above row 27.
        if (cell.Image->Top() >= kBottomRowTop) {
            if (field.BonusMode) {
                // Leaves canFall alone, so the remaining bonus blocks keep falling.
                cell.Image->Hide();
            } else {
                canFall = false;
            }
        } else if (field.Occupied(cell.Cell + GridColumns)) {
            canFall = false;
        }
    }
    return canFall;
}

// Hidden blocks move too, keeping the piece's shape; their numbers may pass 616. Picture and
// number must change together: 20 pixels is 22 cells.
void MovePieceDown(TPlayfield& field) {
    for (TPieceCell& cell : field.Piece) {
        cell.Image->SetTop(cell.Image->Top() + CellSize);
        cell.Cell += GridColumns;
    }
}

void LandPiece(TPlayfield& field) {
    field.Audio->RestartCue(TCue::Land);
    const tk::Picture& middle = *field.Piece[2].Image;
    AwardPoints(field, field.Level + 1, middle.Left(), middle.Top());
    // Set before the loop because GameOver clears it, which both cancels the spawn and stops a
    // second GameOver. The play state also comes first, or it would overwrite NoGame.
    field.SpawnPending = true;
    SetPlayState(field, TPlayState::Falling);  // ends a fast drop
    for (const TPieceCell& cell : field.Piece) {
        if (!cell.Image->Visible()) continue;
        TGridCell& target = field.Grid(cell.Cell);
        target.Image->AssignPicture(*cell.Image);
        target.Special = cell.Special;
        target.Image->Show();
        // Game over once, however many blocks settle in the top row.
        if (RowOf(cell.Cell) == 0 && field.SpawnPending) GameOver(field);
    }
}

void GameOver(TPlayfield& field) {
    field.SpawnPending = false;
    StopPlay(field);
    field.TimerStartMusic->Enable();
    field.Audio->RestartCue(TCue::GameOver);
    // Calling an empty std::function would throw.
    if (field.EndGame) field.EndGame();
}

}  // namespace plimbo
