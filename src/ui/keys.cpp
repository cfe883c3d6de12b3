// The window's key handler and the game tick.
#include "rules/tick.h"
#include "ui/main_form.h"

namespace plimbo {

void TMainForm::FormKeyDown(int key) { (void)key; }

void TMainForm::TimerSpelTimer() { GameTick(field_); }

}  // namespace plimbo
