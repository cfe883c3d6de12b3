// Colours brought back to a picture's own palette of at most 256, row by row, with ordered
// dithering: a large picture reduced to the screen's scale is held at one byte a pixel, as the
// build quantised its renderings, and its smooth skies show no bands. Ordered rather than
// error diffusion: each pixel is done on its own, three times as fast, which the first frame
// (the whole menu picture) waits for.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/bitmap.h"

namespace plimbo::raster {

class PaletteDither {
  public:
    // For rows of `width` pixels, into `palette` (1 to 256 colours).
    PaletteDither(std::span<const tk::Rgb> palette, int width);

    // Row y: `row` in 0x..RRGGBB (the top byte ignored), each pixel's palette index into
    // `indices`.
    void Row(int y, const std::uint32_t* row, std::uint8_t* indices);

  private:
    // The palette's colour nearest to the middle of a cell of 32 x 32 x 32 colours.
    std::uint8_t Nearest(std::size_t cell);

    std::vector<int> red_, green_, blue_;
    int width_;
    // For each of the matrix's 64 offsets, a channel's level moved by it and cut to its
    // cell's bits: 16 KB, which stays in the processor's nearest cache.
    std::vector<std::uint8_t> cells_;  // 64 offsets x 256 levels
    // The nearest colour of each cell, found when first needed (kUnknown before).
    std::vector<std::uint16_t> nearest_;
};

}  // namespace plimbo::raster
