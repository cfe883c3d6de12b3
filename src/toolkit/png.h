// Reading the PNG files built into the program (with libspng), row by row, so that a picture
// can go straight into its final place without a copy of all its pixels in between.
#pragma once

#include <functional>

#include "toolkit/bitmap.h"

namespace tk {

struct PngSize {
    int width = 0;
    int height = 0;
};

// The size in the file's header. Throws std::runtime_error when it is not a PNG.
PngSize ReadPngSize(const PictureFile& file);

// Decodes the file top to bottom as 8-bit RGB: `row(y, pixels)` gets each row in turn, valid
// during the call. Throws std::runtime_error when the file is damaged.
void DecodePng(const PictureFile& file, const std::function<void(int y, const Rgb* row)>& row);

}  // namespace tk
