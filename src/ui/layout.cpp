// Re-centring the panels whenever the window's size changes.
#include "ui/main_form.h"

namespace plimbo {

namespace {

// Half of each operand is taken separately, remainder dropped.
int Centre(int outer, int inner) {
    return outer / 2 - inner / 2;
}

}  // namespace

void TMainForm::FormResize() {
    const int w = window.Width();
    const int h = window.Height();
    PanelIntro.SetLeft(Centre(w, PanelIntro.Width()));
    PanelIntro.SetTop(Centre(h, PanelIntro.Height()));
    Imageback.SetLeft(Centre(w, Imageback.Width()));
    Imageback.SetTop(Centre(h, Imageback.Height()));
    PanelSpel.SetLeft(Centre(w, PanelSpel.Width()));
    PanelSpel.SetTop(Centre(h, PanelSpel.Height()));
    HighPanel.SetTop(Centre(h, HighPanel.Height()));
    HighPanel.SetLeft(Centre(w, HighPanel.Width()));
    PanelFakta.SetTop(PanelSpel.Top());
    PanelFakta.SetLeft(PanelSpel.Left() - 92);
    Labelpause.SetTop(Imageback.Top() + 400);
    Labelpause.SetLeft(120);
    // A size change reported before the sounds are loaded only lays out.
    if (DGCAudio1.Ready()) DGCAudio1.RestartCue(TCue::MenuMusic);
}

}  // namespace plimbo
