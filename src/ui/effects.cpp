// The score pop-up that flies up out of the playfield, and the bonus banner.
#include "ui/main_form.h"

namespace plimbo {

void TMainForm::TimerScoreTimer() {
    if (VisaPoint.Top() <= -40) {
        TimerScore.Disable();
        return;
    }
    VisaPoint.SetTop(VisaPoint.Top() - 70);
    if (VisaPoint.GetFont().points > 8) VisaPoint.SetFontPoints(VisaPoint.GetFont().points - 2);
}

void TMainForm::TimerBonusupTimer() {
    if (imgbonus.Height() >= 100) {
        TimerBonusup.Disable();
    } else {
        imgbonus.SetHeight(imgbonus.Height() + 10);
    }
}

void TMainForm::TimerbonusdownTimer() {
    if (imgbonus.Height() > 0) {
        imgbonus.SetHeight(imgbonus.Height() - 10);
    } else {
        Timerbonusdown.Disable();
        imgbonus.Hide();
    }
}

}  // namespace plimbo
