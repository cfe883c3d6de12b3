/*
 * Turns a bitmap and a scale or box into a drawing size with integer source-to-screen ratios, from
 * which the choice of rendering and a surface's byte count follow.
 */
#include "raster/artwork_size.h"

#include <algorithm>
#include <cstdint>

namespace plimbo::raster {

ArtworkSize ArtworkSize::Natural(const tk::Bitmap& bitmap, Scale scale) {
    return {scale.Covering(bitmap.Width()),
            scale.Covering(bitmap.Height()),
            Scale::kSteps,
            scale.Steps(),
            Scale::kSteps,
            scale.Steps()};
}

ArtworkSize ArtworkSize::Stretched(const tk::Bitmap& bitmap, int width, int height) {
    return {
        width, height, bitmap.Width(), std::max(1, width), bitmap.Height(), std::max(1, height)};
}

int RenderingFor(const tk::Bitmap& bitmap, const ArtworkSize& size) {
    int largest = 0;
    for (int k = 1; k <= tk::kLargestArtworkScale; ++k) {
        if (bitmap.Artwork(k) == nullptr) continue;
        largest = k;
        // Whole numbers keep this exact: at 30 steps the ratio is 20 / 30, so k = 1 gives 20, too
        // few, and k = 2 gives 40 and is taken.
        if (k * size.across >= size.acrossPer && k * size.down >= size.downPer) return k;
    }
    return largest;
}

std::size_t ArtworkBytes(const tk::Bitmap& bitmap, const ArtworkSize& size, bool seeThrough) {
    // With no artwork at all RenderingFor gives 0, raised here to 1.
    const int k = std::max(1, RenderingFor(bitmap, size));
    const bool paletted = !seeThrough && bitmap.Paletted(k);
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) *
           (paletted ? 1 : sizeof(std::uint32_t));
}

}  // namespace plimbo::raster
