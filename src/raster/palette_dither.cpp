/*
 * Maps rows of 32-bit pixels to palette indices: each channel is shifted by an amount that depends
 * on the pixel's place, cut to five bits, and the three together name a cell whose nearest colour
 * is looked up. The constructor prepares the shifted levels, while Row fills the table of nearest
 * colours through Nearest as cells turn up. Row therefore changes the object, and two threads
 * cannot share one without a lock.
 */
#include "raster/palette_dither.h"

#include <algorithm>

namespace plimbo::raster {

namespace {

constexpr int kCellBits = 5;  // per channel: 32768 cells, a 64 KB table
constexpr int kShift = 8 - kCellBits;
// Cannot be mistaken for an answer, as palette indices end at 255.
constexpr std::uint16_t kUnknown = 0xFFFF;

// The 8 x 8 Bayer matrix: each of 0 ... 63 once, spread as evenly as can be.
constexpr int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                              {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                              {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                              {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
// How far the matrix moves a colour, in levels each side: the steps between the shades of
// the pictures' palettes in their skies are a few levels, and so are the bands this hides.
constexpr int kReach = 4;

int Clamp(int value) {
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

}  // namespace

PaletteDither::PaletteDither(std::span<const tk::Rgb> palette, int width)
    : width_(std::max(0, width)),
      cells_(64 * 256),
      nearest_(std::size_t{1} << (3 * kCellBits), kUnknown) {
    for (const tk::Rgb c : palette) {
        red_.push_back(c.r);
        green_.push_back(c.g);
        blue_.push_back(c.b);
    }
    for (int k = 0; k < 64; ++k) {
        // Centres 0 ... 63 on zero; the division cuts toward zero, so entry 0 gives -252 / 64 = -3
        // and entry 63 gives 3.
        const int offset = (kBayer[k / 8][k % 8] * 2 - 63) * kReach / 64;
        for (int level = 0; level < 256; ++level) {
            // Clamped before the shift: 254 + 3 = 257 would otherwise become 32, which spills into
            // the next channel's bits of the cell.
            cells_[static_cast<std::size_t>(k) * 256 + static_cast<std::size_t>(level)] =
                static_cast<std::uint8_t>(Clamp(level + offset) >> kShift);
        }
    }
}

std::uint8_t PaletteDither::Nearest(std::size_t cell) {
    // Sets the middle of the bits cut off: channel value 31 stands for 31 * 8 + 4 = 252.
    constexpr int kHalf = 1 << (kShift - 1);
    const int r = static_cast<int>(cell >> (2 * kCellBits)) << kShift | kHalf;
    const int g = static_cast<int>(cell >> kCellBits & ((1 << kCellBits) - 1)) << kShift | kHalf;
    const int b = static_cast<int>(cell & ((1 << kCellBits) - 1)) << kShift | kHalf;
    int best = 1 << 30;
    std::size_t index = 0;
    for (std::size_t k = 0; k < red_.size(); ++k) {
        const int dr = r - red_[k];
        const int dg = g - green_[k];
        const int db = b - blue_[k];
        const int distance = dr * dr + dg * dg + db * db;
        // Of equally near colours the first in the palette wins.
        if (distance < best) {
            best = distance;
            index = k;
        }
    }
    nearest_[cell] = static_cast<std::uint16_t>(index);
    return static_cast<std::uint8_t>(index);
}

void PaletteDither::Row(int y, const std::uint32_t* row, std::uint8_t* indices) {
    // With no palette, `indices` is left as it was.
    if (red_.empty()) return;
    const std::uint8_t* offsets = cells_.data() + static_cast<std::size_t>(y & 7) * 8 * 256;
    for (int x = 0; x < width_; ++x) {
        const std::uint32_t pixel = row[x];
        const std::uint8_t* at = offsets + (x & 7) * 256;
        const std::size_t cell =
            static_cast<std::size_t>(at[pixel >> 16 & 0xFF]) << (2 * kCellBits) |
            static_cast<std::size_t>(at[pixel >> 8 & 0xFF]) << kCellBits | at[pixel & 0xFF];
        const std::uint16_t known = nearest_[cell];
        indices[x] = known != kUnknown ? static_cast<std::uint8_t>(known) : Nearest(cell);
    }
}

}  // namespace plimbo::raster
