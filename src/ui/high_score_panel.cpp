// Game over and the high-score panel: qualification, name entry, OK, the F2 view and the
// walking place marker.
#include "scores/highscore_file.h"
#include "ui/main_form.h"

namespace plimbo {

namespace {

THighScoreRows RowsOf(const tk::ListBox& list) {
    THighScoreRows rows;
    for (int k = 0; k < kPlaces; ++k)
        rows[static_cast<std::size_t>(k)] = list.Item(k);
    return rows;
}

void ShowRows(tk::ListBox& list, const THighScoreRows& rows) {
    for (int k = 0; k < kPlaces; ++k)
        list.SetItem(k, rows[static_cast<std::size_t>(k)]);
}

}  // namespace

void TMainForm::LoadHighScores() {
    THighScoreRows rows = RowsOf(HighList);
    if (auto message = LoadHighScoreFile(services_.Files, HighScores, rows)) {
        window.ShowMessage(std::move(*message));
    }
    ShowRows(HighList, rows);
}

bool TMainForm::SaveHighScores() {
    if (auto message = SaveHighScoreFile(services_.Files, HighScores, RowsOf(HighList))) {
        window.ShowMessage(std::move(*message));
        return false;
    }
    return true;
}

void TMainForm::EndGame() {
    // GameOver has stopped the game and started its tune; this is the high-score panel's part.
    HighPanel.Show();
    const int score = field_.Score;
    FinalLevel = field_.Level;
    saveFailed_ = false;
    if (Qualifies(HighScores, {FinalLevel, score})) {
        DGCAudio1.RestartCue(TCue::Entered);
        PanelOK.Hide();
        Hightext.SetEnabled(true);
        window.SetFocus(Hightext);
        ImageHigh.SetEnabled(false);
        ImageQuit.SetEnabled(false);
    } else {
        window.SetFocus(Buttonok);
        DGCAudio1.RestartCue(TCue::NotEntered);
    }
}

void TMainForm::HightextKeyDown(int key) {
    if (key != tk::vk::kReturn) return;
    if (saveFailed_) {
        // The result is in the table already: only the save is tried again, and the entry
        // then finishes either way, so that an unwritable folder never traps the player.
        SaveHighScores();
        FinishNameEntry();
        return;
    }
    const int score = field_.Score;
    THighScoreRows rows = RowsOf(HighList);
    InsertResult(HighScores, rows, {FinalLevel, score},
                 DisplayRow(FinalLevel, std::to_string(score), Hightext.Text()));
    ShowRows(HighList, rows);
    if (!SaveHighScores()) {
        saveFailed_ = true;
        return;
    }
    FinishNameEntry();
}

void TMainForm::FinishNameEntry() {
    saveFailed_ = false;
    Hightext.SetText("");
    ImageStart.SetEnabled(true);
    ImageHigh.SetEnabled(true);
    ImageQuit.SetEnabled(true);
    Hightext.SetEnabled(false);
    PanelOK.Show();
    Buttonok.SetEnabled(true);
    window.SetFocus(Buttonok);
}

void TMainForm::ButtonokClick() {
    HighPanel.Hide();
    if (PanelIntro.Visible()) return;  // opened from the menu: nothing else changes
    DGCAudio1.StopCue(TCue::GameOver);
    ReturnToMenu();
}

void TMainForm::ImageHighClick() {
    if (HighPanel.Visible()) {
        HighPanel.Hide();
    } else {
        HighPanel.Show();
        window.SetFocus(Buttonok);
    }
}

void TMainForm::TimerHighTimer() {
    // Place 9 is looked at first: the marker walks 1, 2 ... 9 and back to 1.
    constexpr int kOrder[kPlaces] = {9, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int place : kOrder) {
        if (PlaceLabel(place).GetFont().colour != tk::kWhite) continue;
        PlaceLabel(place).SetFontColour(tk::kGrey);
        PlaceLabel(place % kPlaces + 1).SetFontColour(tk::kWhite);
        return;
    }
}

}  // namespace plimbo
