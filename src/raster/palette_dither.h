// Colours brought back to a picture's own palette of at most 256, row by row: a large picture
// reduced to the screen's scale is held at one byte a pixel, as the build quantised its
// renderings. Each pixel takes the palette's colour nearest to its colour and to what the
// pixel above it missed of its own, so that a shade between two of the palette's is made of
// rows of the one and rows of the other, as the playfield's faint stripes are, and shows
// neither bands nor a pixel-to-pixel grain across a sky; a miss within a level of a smooth
// sky's shades is not handed on at all.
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

    // The next row, from the top: `row` in 0x..RRGGBB (the top byte ignored), each pixel's
    // palette index into `indices`.
    void Row(const std::uint32_t* row, std::uint8_t* indices);

  private:
    // The palette's colour nearest to the middle of a cell of 64 x 64 x 64 colours.
    std::uint8_t Nearest(std::size_t cell);
    // The palette's colours that are the nearest to some colour of a coarse cell of
    // 16 x 16 x 16 (`count` of them), found when first needed.
    const std::uint8_t* Candidates(std::size_t coarse, int& count);

    std::vector<std::uint8_t> red_, green_, blue_;
    int width_;
    // What each pixel of the last row missed, handed on to the one below it: three channels a
    // pixel, in sixteenths of a level.
    std::vector<std::int16_t> missed_;
    // The nearest colour of each cell, found when first needed (kUnknown before).
    std::vector<std::uint16_t> nearest_;
    // Each coarse cell's candidates: where they start in candidates_ and how many.
    std::vector<std::uint32_t> first_;
    std::vector<std::uint16_t> count_;
    std::vector<std::uint8_t> candidates_;
};

}  // namespace plimbo::raster
