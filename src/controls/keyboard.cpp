#include "controls/keyboard.h"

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
            direction == TShift::Left ? left < CellSize : left > PlayfieldWidth - 2 * CellSize;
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
    field.TimerSpel->SetInterval(kFastDropInterval);
}

void EndFastDrop(TPlayfield& field) {
    field.TimerSpel->SetInterval(field.DropInterval);
    field.Audio->RestartCue(TCue::Turn);
}

void TogglePause(TPlayfield& field, tk::Label& pauseLabel) {
    tk::Timer& timer = *field.TimerSpel;
    if (timer.Interval() == kNoGameInterval) return;  // no game running
    if (!pauseLabel.Visible()) {
        PauseGame(field, pauseLabel);
    } else {
        timer.Enable();
        pauseLabel.Hide();
    }
}

void PauseGame(TPlayfield& field, tk::Label& pauseLabel) {
    tk::Timer& timer = *field.TimerSpel;
    if (pauseLabel.Visible() || timer.Interval() == kNoGameInterval) return;
    // The interval stays, a fast drop's too: resuming goes on at the same speed.
    timer.Disable();
    pauseLabel.Show();
}

}  // namespace plimbo
