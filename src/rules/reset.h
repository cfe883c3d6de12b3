// A game reset: the playfield and the game variables in their starting state.
#pragma once

#include "rules/playfield.h"

namespace plimbo {

// First piece a bonus piece, then a single block; score 0, level 1, 350 ms; pop-up parked.
void ResetGameVariables(TPlayfield& field);
// Every cell hidden, drawn transparently, of no kind.
void ClearGrid(TPlayfield& field);
// Random rubble with special blocks on cells 501 ... 616.
void LayRubble(TPlayfield& field);

}  // namespace plimbo
