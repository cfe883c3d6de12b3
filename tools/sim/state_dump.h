// The state block that follows a `dump` line: the screen, the game variables, the timers,
// the piece, the side panel, the panels, the layout, the playfield and the high scores.
#pragma once

#include <ostream>

namespace plimbo {
class TMainForm;
}

namespace plimbo::sim {

void WriteStateBlock(const TMainForm& form, std::ostream& out);

}  // namespace plimbo::sim
