#include "toolkit/bitmap.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "toolkit/png.h"

namespace tk {

Bitmap::Bitmap(int width, int height, std::vector<Rgb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    if (pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("Bitmap: the pixels do not make " + std::to_string(width) +
                                    " x " + std::to_string(height));
    }
}

Bitmap::Bitmap(PictureFile atOne, PictureFile atTwo) : artwork_{atOne, atTwo} {
    const PngSize one = ReadPngSize(atOne);
    if (one.width <= 0 || one.height <= 0) throw std::runtime_error("built-in picture: empty");
    const PngSize two =
        atTwo.data != nullptr ? ReadPngSize(atTwo) : PngSize{2 * one.width, 2 * one.height};
    if (two.width != 2 * one.width || two.height != 2 * one.height) {
        throw std::runtime_error("built-in picture: the 2x artwork is " +
                                 std::to_string(two.width) + " x " + std::to_string(two.height) +
                                 ", not twice " + std::to_string(one.width) + " x " +
                                 std::to_string(one.height));
    }
    width_ = one.width;
    height_ = one.height;
    palettes_[0] = ReadPngPalette(atOne);
    if (atTwo.data != nullptr) palettes_[1] = ReadPngPalette(atTwo);
}

const std::vector<Rgb>& Bitmap::Pixels() const {
    if (pixels_.empty() && artwork_[0].data != nullptr) {
        std::vector<Rgb> pixels(static_cast<std::size_t>(width_) * height_);
        DecodePng(artwork_[0], [&](int y, const Rgb* row) {
            std::copy(row, row + width_, pixels.begin() + static_cast<std::ptrdiff_t>(y) * width_);
        });
        pixels_ = std::move(pixels);
    }
    return pixels_;
}

const PictureFile* Bitmap::Artwork(int scale) const {
    if (scale < 1 || scale > kLargestArtworkScale) return nullptr;
    const PictureFile& file = artwork_[scale - 1];
    return file.data != nullptr ? &file : nullptr;
}

std::span<const Rgb> Bitmap::Palette(int scale) const {
    if (scale < 1 || scale > kLargestArtworkScale) return {};
    return palettes_[scale - 1];
}

}  // namespace tk
