// A built-in picture's rendering reduced to the size it is drawn at, with pixman's bilinear
// filter (or, reduced to less than two thirds, the average of what each pixel covers), a band
// of rows at a time, and the pixel conversions around it.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "raster/artwork_size.h"

namespace plimbo::raster {

// A straight RGBA pixel premultiplied, as pixman takes it (a8r8g8b8) and a see-through
// surface holds it.
std::uint32_t Premultiplied(const std::uint8_t* rgba);

// The rendering's rows, fed from the top, made into the rows of the picture at its size by
// pixman's bilinear filter, a band at a time: each band from the rows of the rendering its
// samples reach, with the same mapping as the whole picture would have, so that the bands
// meet without a seam.
class Reduction {
  public:
    using Emit = std::function<void(int y, const std::uint32_t* row)>;

    // The rendering `rendering` (1 to 3) of `sourceWidth` x `sourceHeight` pixels, reduced
    // to `size`; each row of the picture goes to `emit` as soon as it is made.
    Reduction(int sourceWidth, int sourceHeight, const ArtworkSize& size, int rendering,
              pixman_format_code_t format, Emit emit);

    void Push(const std::uint32_t* row);

  private:
    // The first and last rows of the rendering that the samples of row y reach.
    int FirstRowFor(int y) const;
    int LastRowFor(int y) const;

    void Band(int end);

    int sourceWidth_;
    int sourceHeight_;
    int width_;
    int height_;
    pixman_format_code_t format_;
    Emit emit_;
    pixman_fixed_t acrossFixed_ = pixman_fixed_1;
    pixman_fixed_t downFixed_ = pixman_fixed_1;
    double down_ = 1;
    int reach_ = 0;          // rows beyond the bilinear filter's that a row's samples reach
    bool averaged_ = false;  // reduced by averaging along one axis or both
    std::vector<std::uint32_t> strip_;  // rows first_ ... pushed_ - 1 of the rendering
    std::vector<std::uint32_t> band_;
    int first_ = 0;
    int pushed_ = 0;
    int done_ = 0;  // rows of the picture made
};

}  // namespace plimbo::raster
