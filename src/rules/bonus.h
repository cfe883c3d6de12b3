// The bonus piece: three loose blocks that eat the settled blocks they meet.
#pragma once

#include "rules/playfield.h"

namespace plimbo {

// Every tick while a bonus piece is in play: at most 200 ms a row, and the bonus over once
// no block of it is left.
void BonusBookkeeping(TPlayfield& field);
// Each shown bonus block over a settled block bites it and vanishes.
void BonusBite(TPlayfield& field);

}  // namespace plimbo
