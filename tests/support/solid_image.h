// A bitmap of one colour, for tests that draw or size pictures without the game's artwork.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/bitmap.h"

namespace plimbo::testing {

inline tk::Image SolidImage(int width, int height, tk::Rgb fill) {
    return std::make_shared<tk::Bitmap>(
        width, height, std::vector<tk::Rgb>(static_cast<std::size_t>(width) * height, fill));
}

}  // namespace plimbo::testing
