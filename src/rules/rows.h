// Complete rows: removed after every landing, each paying its points, raising the level,
// shortening the tick and calling a bonus piece.
#pragma once

#include "rules/playfield.h"

namespace plimbo {

void ClearFullRows(TPlayfield& field);

}  // namespace plimbo
