#include "raster/palette_dither.h"

#include <algorithm>

namespace plimbo::raster {

namespace {

constexpr int kCellBits = 6;  // per channel: 262144 cells, a 512 KB table while it lasts
constexpr int kShift = 8 - kCellBits;
// Cannot be mistaken for an answer, as palette indices end at 255.
constexpr std::uint16_t kUnknown = 0xFFFF;

// The eight rows' order: each of 0 ... 7 once, neighbours far apart.
constexpr int kRowOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// How far the offsets move a colour, in levels each side: half a cell, so that a shade
// anywhere within a cell reaches into the next one in some of the rows.
constexpr int kReach = 1 << (kShift - 1);

int Clamp(int value) {
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

}  // namespace

PaletteDither::PaletteDither(std::span<const tk::Rgb> palette, int width)
    : width_(std::max(0, width)),
      cells_(8 * 256),
      nearest_(std::size_t{1} << (3 * kCellBits), kUnknown) {
    for (const tk::Rgb c : palette) {
        red_.push_back(c.r);
        green_.push_back(c.g);
        blue_.push_back(c.b);
    }
    for (int k = 0; k < 8; ++k) {
        // Offsets from -kReach to just under kReach, in eighths.
        const int eighths = (2 * kRowOrder[k] - 7) * kReach;
        for (int level = 0; level < 256; ++level) {
            cells_[static_cast<std::size_t>(k) * 256 + static_cast<std::size_t>(level)] =
                static_cast<std::uint8_t>(Clamp(level + (eighths + (eighths < 0 ? -4 : 4)) / 8) >>
                                          kShift);
        }
    }
}

std::uint8_t PaletteDither::Nearest(std::size_t cell) {
    constexpr int kHalf = 1 << (kShift - 1);
    constexpr int kMask = (1 << kCellBits) - 1;
    const int r = static_cast<int>(cell >> (2 * kCellBits)) << kShift | kHalf;
    const int g = static_cast<int>(cell >> kCellBits & kMask) << kShift | kHalf;
    const int b = static_cast<int>(cell & kMask) << kShift | kHalf;
    int best = 1 << 30;
    std::size_t index = 0;
    for (std::size_t k = 0; k < red_.size(); ++k) {
        const int dr = r - red_[k];
        const int dg = g - green_[k];
        const int db = b - blue_[k];
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            index = k;
        }
    }
    nearest_[cell] = static_cast<std::uint16_t>(index);
    return static_cast<std::uint8_t>(index);
}

void PaletteDither::Row(int y, const std::uint32_t* row, std::uint8_t* indices) {
    if (red_.empty()) return;
    const std::uint8_t* at = cells_.data() + static_cast<std::size_t>(y & 7) * 256;
    for (int x = 0; x < width_; ++x) {
        const std::uint32_t pixel = row[x];
        const std::size_t cell =
            static_cast<std::size_t>(at[pixel >> 16 & 0xFF]) << (2 * kCellBits) |
            static_cast<std::size_t>(at[pixel >> 8 & 0xFF]) << kCellBits | at[pixel & 0xFF];
        const std::uint16_t known = nearest_[cell];
        indices[x] = known != kUnknown ? static_cast<std::uint8_t>(known) : Nearest(cell);
    }
}

}  // namespace plimbo::raster
