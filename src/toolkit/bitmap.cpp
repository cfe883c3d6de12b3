/*
 * Holds a picture either as plain pixels or as PNG files of the same artwork at several scales.
 * The constructor for files reads just their sizes and palettes and checks them against each
 * other, so a mismatch shows at construction and not while drawing. Pixels decodes the 1x file
 * when first asked and keeps the result. Scales count from 1, so scale 2 is found in slot 1 of the
 * arrays.
 */
#include "toolkit/bitmap.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "toolkit/png.h"

namespace tk {

Bitmap::Bitmap(int width, int height, std::vector<Rgb> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    // The sides are widened before they are multiplied, so that a large picture does not overflow
    // int.
    if (pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("Bitmap: the pixels do not make " + std::to_string(width) +
                                    " x " + std::to_string(height));
    }
}

Bitmap::Bitmap(PictureFile atOne, PictureFile atTwo, PictureFile atThree)
    : artwork_{atOne, atTwo, atThree} {
    // The 1x file is the measure for the others and alone decides whether the picture has
    // coverage.
    const PngSize one = ReadPngSize(atOne);
    if (one.width <= 0 || one.height <= 0) throw std::runtime_error("built-in picture: empty");
    width_ = one.width;
    height_ = one.height;
    coverage_ = one.alpha;
    for (int scale = 1; scale <= kLargestArtworkScale; ++scale) {
        const PictureFile& file = artwork_[scale - 1];
        if (file.data == nullptr) continue;
        const PngSize size = ReadPngSize(file);
        if (size.width != scale * one.width || size.height != scale * one.height) {
            throw std::runtime_error("built-in picture: the " + std::to_string(scale) +
                                     "x artwork is " + std::to_string(size.width) + " x " +
                                     std::to_string(size.height) + ", not " +
                                     std::to_string(scale) + " times " + std::to_string(one.width) +
                                     " x " + std::to_string(one.height));
        }
        palettes_[scale - 1] = ReadPngPalette(file);
    }
}

const std::vector<Rgb>& Bitmap::Pixels() const {
    // Empty pixels mark artwork not decoded yet; this cannot be mistaken, as the constructor
    // refuses artwork without any.
    if (pixels_.empty() && artwork_[0].data != nullptr) {
        // Filled apart from pixels_, so that a decoding that throws leaves the cache empty.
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
