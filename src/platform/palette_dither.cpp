/*
 * Reduces 32-bit pixels to palette indices a row at a time. Row adds the error carried to a pixel,
 * asks Nearest for an index and spreads what is left over to the neighbours. Nearest searches the
 * palette once per colour cell and then answers from its table. The error rows and flip_ live on
 * between calls, so rows must come in picture order, and a second picture needs a new object.
 */
#include "platform/palette_dither.h"

#include <algorithm>
#include <cstring>

namespace plimbo::platform {

namespace {

constexpr int kCellBits = 5;  // per channel: 32768 cells, a 64 KB table
// Cannot be mistaken for an index, which is at most 255 with the 256 colours allowed.
constexpr std::uint16_t kUnknown = 0xFFFF;

int Clamp(int value) {
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

}  // namespace

PaletteDither::PaletteDither(std::span<const tk::Rgb> palette, int width)
    : width_(std::max(0, width)),
      errors_(static_cast<std::size_t>(width_ + 2) * 3 * 2, 0),
      nearest_(std::size_t{1} << (3 * kCellBits), kUnknown) {
    for (const tk::Rgb c : palette) {
        red_.push_back(c.r);
        green_.push_back(c.g);
        blue_.push_back(c.b);
    }
}

std::uint8_t PaletteDither::Nearest(int r, int g, int b) {
    constexpr int kShift = 8 - kCellBits;
    // Channels must lie in 0 to 255, as Row's clamping ensures, or the cell falls outside the
    // table: (255, 128, 0) gives 31, 16, 0 and so cell 32256.
    const std::size_t cell = static_cast<std::size_t>((r >> kShift) << (2 * kCellBits) |
                                                      (g >> kShift) << kCellBits | (b >> kShift));
    std::uint16_t& known = nearest_[cell];
    if (known != kUnknown) return static_cast<std::uint8_t>(known);
    // The cell's middle.
    constexpr int kHalf = 1 << (kShift - 1);
    // Measuring from the middle makes the answer the same whichever colour of the cell came first:
    // 200 to 207 all count as 204.
    const int mr = (r >> kShift << kShift) + kHalf;
    const int mg = (g >> kShift << kShift) + kHalf;
    const int mb = (b >> kShift << kShift) + kHalf;
    int best = 1 << 30;
    std::size_t index = 0;
    for (std::size_t k = 0; k < red_.size(); ++k) {
        const int dr = mr - red_[k];
        const int dg = mg - green_[k];
        const int db = mb - blue_[k];
        const int distance = dr * dr + dg * dg + db * db;
        // Strictly less, so of equally near colours the first in the palette wins.
        if (distance < best) {
            best = distance;
            index = k;
        }
    }
    known = static_cast<std::uint16_t>(index);
    return static_cast<std::uint8_t>(index);
}

void PaletteDither::Row(const std::uint32_t* row, std::uint8_t* indices) {
    if (red_.empty()) return;
    const std::size_t stride = static_cast<std::size_t>(width_ + 2) * 3;
    // The two halves swap roles on each call: what the last call wrote as next is read here.
    int* here = errors_.data() + (flip_ ? stride : 0);
    int* next = errors_.data() + (flip_ ? 0 : stride);
    flip_ = !flip_;
    // This half still holds the errors already used by the previous row; they must go before new
    // ones are added.
    std::memset(next, 0, stride * sizeof(int));
    // Errors in sixteenths: 7 to the right, 3, 5 and 1 to the row below.
    int right[3] = {0, 0, 0};
    for (int x = 0; x < width_; ++x) {
        const std::uint32_t pixel = row[x];
        const int* carried = here + (x + 1) * 3;
        const int r = Clamp(static_cast<int>(pixel >> 16 & 0xFF) + ((carried[0] + right[0]) >> 4));
        const int g = Clamp(static_cast<int>(pixel >> 8 & 0xFF) + ((carried[1] + right[1]) >> 4));
        const int b = Clamp(static_cast<int>(pixel & 0xFF) + ((carried[2] + right[2]) >> 4));
        const std::uint8_t k = Nearest(r, g, b);
        indices[x] = k;
        // Taken from the clamped value, so an error stays within 255 either way and cannot build
        // up in areas the palette cannot match.
        const int error[3] = {r - red_[k], g - green_[k], b - blue_[k]};
        // The margin shifts entries by one pixel, so this points below and to the left of x. An
        // error of 16 adds 48, 80 and 16 to the three entries, which the next row reads as 3, 5
        // and 1.
        int* below = next + x * 3;
        for (int c = 0; c < 3; ++c) {
            right[c] = error[c] * 7;
            below[c] += error[c] * 3;
            below[3 + c] += error[c] * 5;
            below[6 + c] += error[c];
        }
    }
}

}  // namespace plimbo::platform
