// Reading the PNG files built into the program (with libspng), row by row, so that a picture
// can go straight into its final place without a copy of all its pixels in between.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/bitmap.h"

namespace tk {

struct PngSize {
    int width = 0;
    int height = 0;
    bool alpha = false;  // the pixels carry an alpha channel
};

// The size in the file's header. Throws std::runtime_error when it is not a PNG.
PngSize ReadPngSize(const PictureFile& file);

// Decodes the file top to bottom as 8-bit RGB: `row(y, pixels)` gets each row in turn, valid
// during the call. Throws std::runtime_error when the file is damaged.
void DecodePng(const PictureFile& file, const std::function<void(int y, const Rgb* row)>& row);

// Decodes the file top to bottom as 8-bit RGBA (alpha 255 for a file without an alpha
// channel): `row(y, pixels)` gets each row in turn, four bytes a pixel, valid during the
// call. Throws std::runtime_error when the file is damaged.
void DecodePngRgba(const PictureFile& file,
                   const std::function<void(int y, const std::uint8_t* row)>& row);

// The palette of an 8-bit paletted file (1 to 256 colours); empty for any other file. Reads
// only the chunks before the pixels. Throws std::runtime_error when it is not a PNG.
std::vector<Rgb> ReadPngPalette(const PictureFile& file);

// Decodes an 8-bit paletted file top to bottom as palette indices: `row(y, indices)` gets
// each row in turn, one byte a pixel, valid during the call; every index names a colour of
// ReadPngPalette(file). Throws std::runtime_error when the file is damaged, not paletted or
// has an index beyond its palette.
void DecodePngIndexed(const PictureFile& file,
                      const std::function<void(int y, const std::uint8_t* row)>& row);

}  // namespace tk
