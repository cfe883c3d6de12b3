// The game tick: one step of the game timer.
#pragma once

#include "rules/playfield.h"

namespace plimbo {

// Spawn if pending, test the fall, bonus bookkeeping and bites, move or land and clear rows,
// then let wandering blocks drift.
void GameTick(TPlayfield& field);

}  // namespace plimbo
