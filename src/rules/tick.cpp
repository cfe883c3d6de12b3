#include "rules/tick.h"

namespace plimbo {

void GameTick(TPlayfield& field) { (void)field; }

}  // namespace plimbo
