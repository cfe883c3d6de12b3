#include "controls/commands.h"

#include "sound/audio.h"

namespace plimbo {

void ShiftPiece(TPlayfield& field, TShift direction) {
    const int step = static_cast<int>(direction);
    for (const TPieceCell& cell : field.Piece) {
        if (!cell.Image->Visible()) continue;
        // The wall first: cell numbers wrap into the next row, so the cell beyond it is
        // never looked at.
        const int left = cell.Image->Left();
        const bool atWall =
            direction == TShift::Left ? left < CellSize : left > kPlayfieldWidth - 2 * CellSize;
        if (atWall || field.Occupied(cell.Cell + step)) return;
    }
    field.Audio->RestartCue(TCue::Shift);
    for (TPieceCell& cell : field.Piece) {
        cell.Cell += step;
        cell.Image->SetLeft(cell.Image->Left() + step * CellSize);
    }
}

void StartFastDrop(TPlayfield& field) {
    field.Audio->RestartCue(TCue::Drop);
    SetPlayState(field, TPlayState::FastDrop);
}

void EndFastDrop(TPlayfield& field) {
    SetPlayState(field, TPlayState::Falling);
    field.Audio->RestartCue(TCue::Turn);
}

void TogglePause(TPlayfield& field) {
    if (field.Play == TPlayState::NoGame) return;
    if (!field.Paused) {
        PauseGame(field);
    } else {
        field.TimerSpel->Enable();
        SetPaused(field, false);
    }
}

void PauseGame(TPlayfield& field) {
    if (field.Paused || field.Play == TPlayState::NoGame) return;
    // The state of play stays, a fast drop's too: resuming goes on at the same speed.
    field.TimerSpel->Disable();
    SetPaused(field, true);
}

}  // namespace plimbo
