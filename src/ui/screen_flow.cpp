// The flow between the menu and the game screen, and the attract animation.
#include <iterator>

#include "ui/main_form.h"

namespace plimbo {

const char* ScreenStateName(TScreenState state) {
    // In the order of the enumeration.
    static constexpr const char* kNames[] = {"Menu",      "MenuScores",     "Playing", "Paused",
                                             "NameEntry", "GameOverScores", "Other"};
    static_assert(std::size(kNames) == static_cast<std::size_t>(TScreenState::Other) + 1);
    const auto k = static_cast<std::size_t>(state);
    return k < std::size(kNames) ? kNames[k] : "Other";
}

TScreenState TMainForm::ScreenState() const {
    const bool intro = PanelIntro.Visible();
    const bool high = HighPanel.Visible();
    const bool running = TimerSpel.Enabled();
    const bool noGame = field_.Play == TPlayState::NoGame;
    const bool paused = field_.Paused;
    const tk::Component* focus = window.Focus();
    if (intro && !high && !running) return TScreenState::Menu;
    if (intro && high && !running && focus == &Buttonok) return TScreenState::MenuScores;
    if (!intro && !high && running && !paused) return TScreenState::Playing;
    if (!intro && !high && !running && paused && !noGame) {
        return TScreenState::Paused;
    }
    if (!intro && high && !running && noGame) {
        if (!PanelOK.Visible() && Hightext.Enabled() && focus == &Hightext) {
            return TScreenState::NameEntry;
        }
        if (PanelOK.Visible() && focus == &Buttonok) return TScreenState::GameOverScores;
    }
    return TScreenState::Other;
}

void TMainForm::ImageStartClick() {
    if (!PanelOK.Visible()) return;  // a name entry is under way
    PanelIntro.Hide();
    DGCAudio1.StopCue(TCue::GameOver);
    DGCAudio1.StopCue(TCue::MenuMusic);
    // The previous game's last speed; the first spawn sets the new game's.
    SetPlayState(field_, TPlayState::Falling);
    DGCAudio1.PlayCue(TCue::Start);
    TimerCool.Disable();
    TimerStartMusic.Disable();
    HighPanel.Hide();
    ResetGame();
    TimerSpel.Enable();
}

void TMainForm::ReturnToMenu() {
    StopPlay(field_);
    DGCAudio1.RestartCue(TCue::MenuMusic);
    TimerStartMusic.Disable();
    PanelIntro.Show();
}

void TMainForm::ImageQuitClick() {
    const bool onMenu = PanelIntro.Visible();
    ReturnToMenu();
    if (onMenu) window.Close();
}

void TMainForm::TimerStartMusicTimer() {
    TimerCool.Enable();
    DGCAudio1.RestartCue(TCue::MenuMusic);
    TimerStartMusic.Disable();
}

void TMainForm::TimerCoolTimer() {
    // The menu music goes on as long as this timer asks for it every tick.
    if (!DGCAudio1.PlayCue(TCue::MenuMusic)) {
        TimerCool.Disable();
        window.ShowMessage("Files missing. Reinstall Plimbo");
        window.Close();
        return;
    }
    tk::Picture& cell = Cell(field_.Random(CellCount) + 1);
    if (field_.Random(2) == 1) {
        cell.Show();
        cell.AssignPicture(*b[static_cast<std::size_t>(field_.Random(11) + 1)]);
    } else {
        cell.Hide();
    }
}

}  // namespace plimbo
