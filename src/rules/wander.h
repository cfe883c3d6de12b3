// HV blocks drift sideways and UN blocks up and down, one free cell at a time, at random.
#pragma once

#include "rules/playfield.h"

namespace plimbo {

void WanderBlocks(TPlayfield& field);

}  // namespace plimbo
