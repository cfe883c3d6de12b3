#include "raster/scale.h"

#include <algorithm>

namespace plimbo::raster {

Scale ScaleFor(int screenWidth, int screenHeight) {
    // In whole twentieths: 1024 s <= width is 1024 steps <= 20 width.
    const int steps = std::min(std::max(0, screenWidth) * Scale::kSteps / kDesignedWidth,
                               std::max(0, screenHeight) * Scale::kSteps / kDesignedHeight);
    return Scale::Twentieths(steps);
}

}  // namespace plimbo::raster
