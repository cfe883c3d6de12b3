#include "raster/palette_dither.h"

#include <algorithm>

namespace plimbo::raster {

namespace {

constexpr int kCellBits = 6;  // per channel: 262144 cells, a 512 KB table while it lasts
constexpr int kShift = 8 - kCellBits;
constexpr std::uint16_t kUnknown = 0xFFFF;
// The cells in which the colours that may be nearest are sought first: 16 x 16 x 16.
constexpr int kCoarseBits = 4;
constexpr std::uint32_t kNoCandidates = 0xFFFFFFFF;
// What a pixel may miss its colour by and keep to itself, in sixteenths of a level of each
// channel: a level. Handing on less leaves faint bands where a sky's shades lie apart in the
// palette; handing on all of it makes neighbours differ by a shade where the sky is smooth.
constexpr int kKept = 16;

int Clamp(int value) {
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

}  // namespace

PaletteDither::PaletteDither(std::span<const tk::Rgb> palette, int width)
    : width_(std::max(0, width)),
      missed_(3 * static_cast<std::size_t>(width_)),
      nearest_(std::size_t{1} << (3 * kCellBits), kUnknown),
      first_(std::size_t{1} << (3 * kCoarseBits), kNoCandidates),
      count_(first_.size()) {
    for (const tk::Rgb c : palette) {
        red_.push_back(c.r);
        green_.push_back(c.g);
        blue_.push_back(c.b);
    }
}

const std::uint8_t* PaletteDither::Candidates(std::size_t coarse, int& count) {
    if (first_[coarse] == kNoCandidates) {
        constexpr int kMask = (1 << kCoarseBits) - 1;
        constexpr int kSide = 1 << (8 - kCoarseBits);
        const int low[3] = {static_cast<int>(coarse >> (2 * kCoarseBits)) * kSide,
                            static_cast<int>(coarse >> kCoarseBits & kMask) * kSide,
                            static_cast<int>(coarse & kMask) * kSide};
        // A colour is the nearest to some colour of the cell only if it lies no farther from
        // the cell than another colour lies from the cell's farthest corner from it.
        const auto distance = [&](std::size_t k, bool farthest) {
            const int c[3] = {red_[k], green_[k], blue_[k]};
            int sum = 0;
            for (int i = 0; i < 3; ++i) {
                const int lo = low[i];
                const int hi = lo + kSide - 1;
                const int d = farthest    ? std::max(c[i] - lo, hi - c[i])
                              : c[i] < lo ? lo - c[i]
                              : c[i] > hi ? c[i] - hi
                                          : 0;
                sum += d * d;
            }
            return sum;
        };
        int bound = 1 << 30;
        for (std::size_t k = 0; k < red_.size(); ++k)
            bound = std::min(bound, distance(k, true));
        first_[coarse] = static_cast<std::uint32_t>(candidates_.size());
        for (std::size_t k = 0; k < red_.size(); ++k) {
            if (distance(k, false) <= bound) candidates_.push_back(static_cast<std::uint8_t>(k));
        }
        count_[coarse] = static_cast<std::uint16_t>(candidates_.size() - first_[coarse]);
    }
    count = count_[coarse];
    return candidates_.data() + first_[coarse];
}

std::uint8_t PaletteDither::Nearest(std::size_t cell) {
    constexpr int kHalf = 1 << (kShift - 1);
    constexpr int kMask = (1 << kCellBits) - 1;
    const int r = static_cast<int>(cell >> (2 * kCellBits)) << kShift | kHalf;
    const int g = static_cast<int>(cell >> kCellBits & kMask) << kShift | kHalf;
    const int b = static_cast<int>(cell & kMask) << kShift | kHalf;
    constexpr int kDrop = 8 - kCoarseBits;
    int count = 0;
    const std::uint8_t* candidates =
        Candidates(static_cast<std::size_t>(r >> kDrop) << (2 * kCoarseBits) |
                       static_cast<std::size_t>(g >> kDrop) << kCoarseBits |
                       static_cast<std::size_t>(b >> kDrop),
                   count);
    int best = 1 << 30;
    std::uint8_t index = candidates[0];
    for (int n = 0; n < count; ++n) {
        const std::uint8_t k = candidates[n];
        const int dr = r - red_[k];
        const int dg = g - green_[k];
        const int db = b - blue_[k];
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            index = k;
        }
    }
    nearest_[cell] = index;
    return index;
}

void PaletteDither::Row(const std::uint32_t* row, std::uint8_t* indices) {
    if (red_.empty()) return;
    // A channel's miss handed on: beyond what is kept.
    const auto handedOn = [](int miss) {
        return static_cast<std::int16_t>(miss > kKept    ? miss - kKept
                                         : miss < -kKept ? miss + kKept
                                                         : 0);
    };
    std::int16_t* missed = missed_.data();
    for (int x = 0; x < width_; ++x, missed += 3) {
        const std::uint32_t pixel = row[x];
        // In sixteenths of a level.
        const int r = 16 * static_cast<int>(pixel >> 16 & 0xFF) + missed[0];
        const int g = 16 * static_cast<int>(pixel >> 8 & 0xFF) + missed[1];
        const int b = 16 * static_cast<int>(pixel & 0xFF) + missed[2];
        const std::size_t cell =
            static_cast<std::size_t>(Clamp((r + 8) >> 4) >> kShift) << (2 * kCellBits) |
            static_cast<std::size_t>(Clamp((g + 8) >> 4) >> kShift) << kCellBits |
            static_cast<std::size_t>(Clamp((b + 8) >> 4) >> kShift);
        const std::uint16_t known = nearest_[cell];
        const std::uint8_t index =
            known != kUnknown ? static_cast<std::uint8_t>(known) : Nearest(cell);
        indices[x] = index;
        missed[0] = handedOn(r - 16 * red_[index]);
        missed[1] = handedOn(g - 16 * green_[index]);
        missed[2] = handedOn(b - 16 * blue_[index]);
    }
}

}  // namespace plimbo::raster
