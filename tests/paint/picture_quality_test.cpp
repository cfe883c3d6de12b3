// How the built-in pictures look when made at a scale between the build's renderings: their
// gradients without a dither's grain, and a banner squeezed to any height without stepped
// edges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "paint/artwork_surface.h"
#include "raster/artwork_size.h"
#include "raster/scale.h"
#include "toolkit/png.h"
#include "ui/pictures.h"

namespace plimbo::paint {
namespace {

using raster::ArtworkSize;
using raster::Scale;

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<tk::Rgb> rgb;
    tk::Rgb At(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

Pixels Read(const raster::Surface& surface) {
    Pixels p{surface.Width(), surface.Height(), {}};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = surface.Format() == raster::PixelFormat::kIndexed
                                        ? surface.Palette()[surface.IndexRow(y)[x]]
                                        : surface.Row(y)[x];
            p.rgb.push_back({static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)});
        }
    }
    return p;
}

Pixels Made(const tk::Bitmap& bitmap, const ArtworkSize& size) {
    std::string failure;
    const std::unique_ptr<raster::Surface> surface =
        MakeArtworkSurface(bitmap, size, false, failure);
    EXPECT_NE(surface, nullptr) << failure;
    return surface != nullptr ? Read(*surface) : Pixels{};
}

// The mean difference of horizontally neighbouring pixels, in levels of a channel, over the
// box (x, y, w, h) given in the picture's own pixels at 1x.
double MeanHorizontalStep(const Pixels& p, double scale, int x, int y, int w, int h) {
    const int left = static_cast<int>(x * scale);
    const int top = static_cast<int>(y * scale);
    const int right = static_cast<int>((x + w) * scale);
    const int bottom = static_cast<int>((y + h) * scale);
    double sum = 0;
    long count = 0;
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column + 1 < right; ++column) {
            const tk::Rgb a = p.At(column, row);
            const tk::Rgb b = p.At(column + 1, row);
            sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            count += 3;
        }
    }
    return sum / static_cast<double>(count);
}

// The skies of the playfield and of the game's backdrop, which run from top to bottom: any
// difference across them is the quantising's grain (or the picture's own texture). At 1.40
// and 2.80 as fine as the build's own quantising at 1x.
TEST(PictureQuality, SkiesReducedBetweenRenderingsShowNoMoreGrainThanAt1x) {
    struct Sky {
        const char* name;
        tk::Image picture;
        int x, y, w, h;  // a stretch of plain sky, at 1x
    };
    const Sky skies[] = {{"the playfield", pictures::PlayfieldBackground(), 20, 20, 400, 520},
                         {"the backdrop", pictures::GameBackdrop(), 750, 200, 60, 300}};
    for (const Sky& sky : skies) {
        const tk::Bitmap& bitmap = *sky.picture;
        const double at1x = MeanHorizontalStep(Made(bitmap, ArtworkSize::Natural(bitmap, Scale())),
                                               1, sky.x, sky.y, sky.w, sky.h);
        for (const int twentieths : {28, 56}) {
            const Scale scale = Scale::Twentieths(twentieths);
            const double step =
                MeanHorizontalStep(Made(bitmap, ArtworkSize::Natural(bitmap, scale)),
                                   twentieths / 20.0, sky.x, sky.y, sky.w, sky.h);
            EXPECT_LT(std::abs(step - at1x), 0.3) << sky.name << " at " << twentieths / 20.0 << ": "
                                                  << step << " against " << at1x << " at 1x";
        }
    }
}

// The banner squeezed as it unrolls, at every scale: each pixel the average of the part of
// its largest rendering that it covers (within a few levels), as smooth as its script is
// drawn; a reduction that leaves rows out steps its edges far beyond that.
TEST(PictureQuality, ABannerSqueezedToAnyHeightAveragesWhatEachPixelCovers) {
    const tk::Image banner = pictures::BonusBanner();
    const tk::PictureFile& file = *banner->Artwork(tk::kLargestArtworkScale);
    Pixels largest;
    largest.width = 3 * banner->Width();
    largest.height = 3 * banner->Height();
    tk::DecodePng(file, [&](int, const tk::Rgb* row) {
        largest.rgb.insert(largest.rgb.end(), row, row + largest.width);
    });
    for (const int twentieths : {20, 28, 56}) {
        const int width = Scale::Twentieths(twentieths).Covering(banner->Width());
        for (const int height : {10, 28, 70, 140, 280}) {
            const Pixels made = Made(*banner, ArtworkSize::Stretched(*banner, width, height));
            // The rendering's pixels under each of ours, partly covered ones in part.
            const double across = static_cast<double>(largest.width) / width;
            const double down = static_cast<double>(largest.height) / height;
            double squares = 0;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    double sum[3] = {0, 0, 0};
                    double weights = 0;
                    for (int v = static_cast<int>(y * down); v < std::ceil((y + 1) * down); ++v) {
                        const double wy =
                            std::min<double>(v + 1, (y + 1) * down) - std::max<double>(v, y * down);
                        for (int u = static_cast<int>(x * across);
                             u < std::ceil((x + 1) * across) && u < largest.width; ++u) {
                            const double wx = std::min<double>(u + 1, (x + 1) * across) -
                                              std::max<double>(u, x * across);
                            const tk::Rgb c = largest.At(u, std::min(v, largest.height - 1));
                            sum[0] += wx * wy * c.r;
                            sum[1] += wx * wy * c.g;
                            sum[2] += wx * wy * c.b;
                            weights += wx * wy;
                        }
                    }
                    const tk::Rgb c = made.At(x, y);
                    const double d[3] = {c.r - sum[0] / weights, c.g - sum[1] / weights,
                                         c.b - sum[2] / weights};
                    squares += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                }
            }
            const double rms = std::sqrt(squares / (3.0 * width * height));
            EXPECT_LT(rms, 6.0) << width << " x " << height << " at " << twentieths / 20.0;
        }
    }
}

}  // namespace
}  // namespace plimbo::paint
