// Colours brought back to a picture's own palette of at most 256, row by row: a large picture
// reduced to the screen's scale is held at one byte a pixel, as the build quantised its
// renderings. Each pixel takes the palette's colour nearest to its colour moved by a small
// offset that depends on its row alone (an ordered dither down the picture, none across it),
// so that a shade between two of the palette's is made of rows of the one and rows of the
// other, as the playfield's faint stripes are: no bands in the skies' gradients, and no
// pixel-to-pixel grain across them, which a dither across the rows would leave. Each pixel on
// its own: the first frame waits for the whole menu picture.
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
    // The palette's colour nearest to the middle of a cell of 64 x 64 x 64 colours.
    std::uint8_t Nearest(std::size_t cell);

    std::vector<int> red_, green_, blue_;
    int width_;
    // For each of the eight rows' offsets, a channel's level moved by it and cut to its
    // cell's bits.
    std::vector<std::uint8_t> cells_;  // 8 offsets x 256 levels
    // The nearest colour of each cell, found when first needed (kUnknown before).
    std::vector<std::uint16_t> nearest_;
};

}  // namespace plimbo::raster
