#include "raster/reduction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "raster/surface.h"

namespace plimbo::raster {

namespace {

// Rows of the reduced picture are made this many at a time, from the rows of the rendering
// they reach: the whole rendering is never held at once, only these rows of it.
constexpr int kBandRows = 32;
// Bilinear sampling reads two pixels a side: reducing by more than this, it would skip
// pixels of the rendering altogether and step the antialiased edges of what it reduces (a
// banner squeezed to a fifth of its height). Beyond it, the pixels a screen pixel covers are
// averaged.
constexpr double kMostBilinear = 1.5;

// The kernel of one axis reduced by `factor`: bilinear, or the average over the area each
// pixel covers.
void Kernels(double factor, pixman_kernel_t& reconstruct, pixman_kernel_t& sample) {
    const bool averaged = factor > kMostBilinear;
    reconstruct = averaged ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_LINEAR;
    sample = averaged ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_IMPULSE;
}

}  // namespace

std::uint32_t Premultiplied(const std::uint8_t* rgba) {
    return SeeThroughPixel({rgba[0], rgba[1], rgba[2]}, rgba[3]);
}

Reduction::Reduction(int sourceWidth, int sourceHeight, const ArtworkSize& size, int rendering,
                     pixman_format_code_t format, Emit emit)
    : sourceWidth_(sourceWidth),
      sourceHeight_(sourceHeight),
      width_(size.width),
      height_(size.height),
      format_(format),
      emit_(std::move(emit)),
      band_(static_cast<std::size_t>(size.width) * kBandRows) {
    // Rendering pixels per screen pixel.
    acrossFixed_ =
        static_cast<pixman_fixed_t>((std::int64_t{rendering} * size.across << 16) / size.acrossPer);
    downFixed_ =
        static_cast<pixman_fixed_t>((std::int64_t{rendering} * size.down << 16) / size.downPer);
    down_ = pixman_fixed_to_double(downFixed_);
    // Rows of the rendering each side of a row's middle that its samples reach: one for the
    // bilinear filter, half the area and a pixel for the average.
    reach_ = down_ > kMostBilinear ? static_cast<int>(std::ceil(down_ / 2)) + 1 : 0;
    averaged_ = down_ > kMostBilinear || pixman_fixed_to_double(acrossFixed_) > kMostBilinear;
}

void Reduction::Push(const std::uint32_t* row) {
    strip_.insert(strip_.end(), row, row + sourceWidth_);
    ++pushed_;
    while (done_ < height_) {
        const int end = std::min(height_, done_ + kBandRows);
        if (pushed_ - 1 < LastRowFor(end - 1)) return;
        Band(end);
    }
}

int Reduction::FirstRowFor(int y) const {
    return std::clamp(static_cast<int>(std::floor((y + 0.5) * down_ - 0.5)) - reach_, 0,
                      sourceHeight_ - 1);
}

int Reduction::LastRowFor(int y) const {
    return std::clamp(static_cast<int>(std::floor((y + 0.5) * down_ - 0.5)) + 1 + reach_, 0,
                      sourceHeight_ - 1);
}

void Reduction::Band(int end) {
    const int rows = pushed_ - first_;
    pixman_image_t* source =
        pixman_image_create_bits(format_, sourceWidth_, rows, strip_.data(), sourceWidth_ * 4);
    pixman_image_t* target =
        pixman_image_create_bits(format_, width_, end - done_, band_.data(), width_ * 4);
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] = acrossFixed_;
    transform.matrix[1][1] = downFixed_;
    // The band's first row as the whole picture's row `done_`, from the strip's first row.
    transform.matrix[1][2] = pixman_double_to_fixed(done_ * down_ - first_);
    pixman_image_set_transform(source, &transform);
    if (averaged_) {
        pixman_kernel_t reconstructX, sampleX, reconstructY, sampleY;
        Kernels(pixman_fixed_to_double(acrossFixed_), reconstructX, sampleX);
        Kernels(down_, reconstructY, sampleY);
        int values = 0;
        pixman_fixed_t* filter = pixman_filter_create_separable_convolution(
            &values, acrossFixed_, downFixed_, reconstructX, reconstructY, sampleX, sampleY, 4, 4);
        pixman_image_set_filter(source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, filter, values);
        std::free(filter);
    } else {
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    // The picture's edge pixels go on beyond it, as when the whole picture is sampled.
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, width_,
                             end - done_);
    pixman_image_unref(source);
    pixman_image_unref(target);
    for (int y = done_; y < end; ++y)
        emit_(y, band_.data() + static_cast<std::size_t>(y - done_) * width_);
    done_ = end;
    if (done_ < height_) {
        // The rows no later band reaches are let go.
        const int first = std::min(FirstRowFor(done_), pushed_);
        if (first > first_) {
            strip_.erase(
                strip_.begin(),
                strip_.begin() + static_cast<std::ptrdiff_t>(first - first_) * sourceWidth_);
            first_ = first;
        }
    }
}

}  // namespace plimbo::raster
