// The game screen's handlers: the window's keys, the pause when the player leaves the window,
// and the game tick.
#include "controls/commands.h"
#include "controls/rotation.h"
#include "rules/tick.h"
#include "ui/main_form.h"

namespace plimbo {

void TMainForm::FormKeyDown(int key) {
    namespace vk = tk::vk;
    // Tested in this order; a key runs at most one command.
    const bool menu = PanelIntro.Visible();
    const bool paused = field_.Paused;
    const bool fastDrop = field_.Play == TPlayState::FastDrop;
    switch (key) {
        case vk::kF1:
            if (menu) ImageStartClick();
            break;
        case vk::kF2:
            if (menu) ImageHighClick();
            break;
        case vk::kEscape:
            ImageQuitClick();
            break;
        case vk::kLeft:
            if (!paused && !menu) ShiftPiece(field_, TShift::Left);
            break;
        case vk::kRight:
            if (!paused && !menu) ShiftPiece(field_, TShift::Right);
            break;
        case vk::kUp:
            // The menu does not stop a turn: it turns the last piece under the menu picture.
            if (fastDrop && !paused && !menu) {
                EndFastDrop(field_);
            } else if (!paused) {
                RotatePiece(field_);
            }
            break;
        case vk::kDown:
            if (!fastDrop && !paused && !menu) StartFastDrop(field_);
            break;
        case kKeyP:
            if (!menu) TogglePause(field_);
            break;
        default:
            break;
    }
}

void TMainForm::FormDeactivate() {
    // The player has gone to another window: a game under way waits for them, paused as P
    // pauses it, and only P resumes it.
    if (!PanelIntro.Visible()) PauseGame(field_);
}

void TMainForm::TimerSpelTimer() {
    GameTick(field_);
}

}  // namespace plimbo
