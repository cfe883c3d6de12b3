// The score pop-up that flies up out of the playfield, and the bonus banner.
#include "rules/constants.h"
#include "ui/main_form.h"

namespace plimbo {

void TMainForm::TimerScoreTimer() {
    if (VisaPoint.Top() <= kPopupParkedTop) {
        TimerScore.Disable();
        return;
    }
    VisaPoint.SetTop(VisaPoint.Top() - kPopupRise);
    if (VisaPoint.GetFont().points > kPopupSmallestPoints)
        VisaPoint.SetFontPoints(VisaPoint.GetFont().points - 2);
}

void TMainForm::TimerBonusupTimer() {
    if (imgbonus.Height() >= kBannerHeight) {
        TimerBonusup.Disable();
    } else {
        imgbonus.SetHeight(imgbonus.Height() + kBannerStep);
    }
}

void TMainForm::TimerbonusdownTimer() {
    if (imgbonus.Height() > 0) {
        imgbonus.SetHeight(imgbonus.Height() - kBannerStep);
    } else {
        Timerbonusdown.Disable();
        imgbonus.Hide();
    }
}

}  // namespace plimbo
