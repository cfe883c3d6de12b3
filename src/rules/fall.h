// Gravity and the end of a piece's life: the fall test, the move down, the landing and
// game over.
#pragma once

#include "rules/playfield.h"

namespace plimbo {

// True when every shown block may move down one row. A bonus block on the floor drops out
// of the playfield instead of stopping the piece.
bool TestFall(TPlayfield& field);
void MovePieceDown(TPlayfield& field);
// Landing points, the blocks settled into the grid, and game over when one lies in row 0.
void LandPiece(TPlayfield& field);
void GameOver(TPlayfield& field);

}  // namespace plimbo
