// Colours brought back to a picture's own palette of at most 256, row by row, with
// Floyd-Steinberg error diffusion: a large picture reduced to the screen's scale is held at
// one byte a pixel, as the build quantised its renderings, and its smooth skies show no bands.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/bitmap.h"

namespace plimbo::platform {

class PaletteDither {
  public:
    // For rows of `width` pixels, into `palette` (1 to 256 colours).
    PaletteDither(std::span<const tk::Rgb> palette, int width);

    // The next row, from the top: `row` in 0x..RRGGBB (the top byte ignored), each pixel's
    // palette index into `indices`.
    void Row(const std::uint32_t* row, std::uint8_t* indices);

  private:
    // The palette's colour nearest to (r, g, b), by the colour's cell of 32 x 32 x 32.
    std::uint8_t Nearest(int r, int g, int b);

    std::vector<int> red_, green_, blue_;
    int width_;
    // The errors carried to this row and the next, three a pixel, a pixel of margin each side.
    std::vector<int> errors_;
    bool flip_ = false;
    // The nearest colour of each cell, found when first needed (kUnknown before).
    std::vector<std::uint16_t> nearest_;
};

}  // namespace plimbo::platform
