/*
 * Turns a picture's PNG rendering into a surface by one of two ways. MakeArtworkSurface picks the
 * rendering and the pixel format; then either DecodeWhole writes the rows straight into a surface
 * of the rendering's own size, or FeedRows hands 32-bit rows to a Reduction, whose callback writes
 * the finished ones. See-through colours travel premultiplied through the reduction but lie
 * straight in the surface, whichever way they came. A standard exception thrown while decoding or
 * reducing becomes a null result with its text in `failure`.
 */
#include "paint/artwork_surface.h"

#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "raster/palette_dither.h"
#include "raster/reduction.h"
#include "raster/rows_ahead.h"
#include "toolkit/png.h"

namespace plimbo::paint {

namespace {

using raster::ArtworkSize;
using tk::Rgb;

using raster::PixelFormat;
using raster::Surface;

// Renderings of more pixels than this are decoded on a thread of their own while this one
// reduces what is decoded: the two take about as long (at 2.80, the 3x menu picture's 7
// million pixels in 39 ms on one thread, 22 on two).
constexpr std::size_t kDecodedAhead = std::size_t{1} << 20;  // pixels

// Decodes the rendering and hands its rows on, as 32-bit pixels in the 0xAARRGGBB pixman
// reads: opaque ones as they are, see-through ones premultiplied.
void FeedRows(const tk::Bitmap& bitmap, const tk::PictureFile& file, std::span<const Rgb> palette,
              bool seeThrough, const std::function<void(int, const std::uint32_t*)>& row) {
    const int width = tk::ReadPngSize(file).width;
    // One buffer serves all rows, so the receiver must use or copy a row before it returns.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width));
    if (seeThrough && bitmap.Coverage()) {
        tk::DecodePngRgba(file, [&](int y, const std::uint8_t* from) {
            for (int x = 0; x < width; ++x)
                pixels[x] = raster::Premultiplied(from + 4 * x);
            row(y, pixels.data());
        });
    } else if (seeThrough) {
        const std::uint32_t key = raster::OpaquePixel(bitmap.KeyColour());
        tk::DecodePng(file, [&](int y, const Rgb* from) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = raster::OpaquePixel(from[x]);
                // Zero is transparent black, already premultiplied, so the filter mixes none of
                // the key colour into the edges.
                pixels[x] = pixel == key ? 0 : pixel;
            }
            row(y, pixels.data());
        });
    } else if (!palette.empty()) {
        // All 256 entries exist, whatever the palette's length: an index beyond a short palette
        // reads 0, not memory outside the table.
        std::uint32_t colours[256] = {};
        for (std::size_t k = 0; k < palette.size() && k < 256; ++k)
            colours[k] = raster::OpaquePixel(palette[k]);
        tk::DecodePngIndexed(file, [&](int y, const std::uint8_t* from) {
            for (int x = 0; x < width; ++x)
                pixels[x] = colours[from[x]];
            row(y, pixels.data());
        });
    } else {
        tk::DecodePng(file, [&](int y, const Rgb* from) {
            for (int x = 0; x < width; ++x)
                pixels[x] = raster::OpaquePixel(from[x]);
            row(y, pixels.data());
        });
    }
}

// The rendering as it stands into the surface, which has its size.
void DecodeWhole(const tk::Bitmap& bitmap, const tk::PictureFile& file,
                 std::span<const Rgb> palette, bool seeThrough, Surface& into) {
    const int height = into.Height();
    const int width = into.Width();
    if (!seeThrough && !palette.empty()) {
        tk::DecodePngIndexed(file, [&](int y, const std::uint8_t* from) {
            // Rows below the surface's last are dropped, not written past its end. The width has
            // no such check: each decoded row must hold at least `width` pixels.
            if (y >= height) return;
            std::memcpy(into.IndexRow(y), from, static_cast<std::size_t>(width));
        });
        return;
    }
    if (seeThrough && bitmap.Coverage()) {
        tk::DecodePngRgba(file, [&](int y, const std::uint8_t* from) {
            if (y >= height) return;
            std::uint32_t* to = into.Row(y);
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = from + 4 * x;
                // The colour stays straight here: red 200, green 100, blue 50 with alpha 128
                // becomes 0x80C86432. A fully clear pixel becomes 0, whatever colour the file
                // keeps under it.
                to[x] = p[3] == 0 ? 0
                                  : (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                                        (std::uint32_t{p[1]} << 8) | p[2];
            }
        });
        return;
    }
    tk::DecodePng(file, [&](int y, const Rgb* from) {
        if (y >= height) return;
        std::uint32_t* to = into.Row(y);
        for (int x = 0; x < width; ++x)
            to[x] = raster::OpaquePixel(from[x]);
    });
    // The key is known once the last row is in: the see-through pixels go in a second pass.
    if (seeThrough) raster::LeaveOutKey(into);
}

}  // namespace

std::unique_ptr<Surface> MakeArtworkSurface(const tk::Bitmap& bitmap, const ArtworkSize& size,
                                            bool seeThrough, std::string& failure) {
    // k is both the rendering's number and its factor: the rendering is k times the bitmap's width
    // and height. 0 means there is none.
    const int k = raster::RenderingFor(bitmap, size);
    if (k == 0) {
        failure = "picture without artwork";
        return nullptr;
    }
    const tk::PictureFile& file = *bitmap.Artwork(k);
    const std::span<const Rgb> palette = bitmap.Palette(k);
    // A see-through picture is never indexed, even when its rendering has a palette.
    const bool paletted = !seeThrough && !palette.empty();
    const PixelFormat format = paletted     ? PixelFormat::kIndexed
                               : seeThrough ? PixelFormat::kSeeThrough
                                            : PixelFormat::kOpaque;
    std::unique_ptr<Surface> surface = Surface::Make(size.width, size.height, format, failure);
    if (surface == nullptr) return nullptr;
    if (paletted) {
        for (std::size_t c = 0; c < palette.size() && c < surface->Palette().size(); ++c)
            surface->Palette()[c] = raster::OpaquePixel(palette[c]);
    }
    try {
        // The ratios are compared by products, which avoids rounding: with k = 2, 1 to 2 passes (1
        // * 2 == 2), while with k = 3, 5 to 14 fails (15 against 14) and is reduced. The width and
        // height must match too, as DecodeWhole copies pixel for pixel.
        const bool asRendered = size.across * k == size.acrossPer &&
                                size.down * k == size.downPer && size.width == k * bitmap.Width() &&
                                size.height == k * bitmap.Height();
        if (asRendered) {
            DecodeWhole(bitmap, file, palette, seeThrough, *surface);
        } else {
            // Declared ahead of the reduction, whose callback refers to it, so that it outlives
            // the reduction. It stays null unless the surface is indexed.
            std::unique_ptr<raster::PaletteDither> dither;
            if (paletted) dither = std::make_unique<raster::PaletteDither>(palette, size.width);
            // With x8r8g8b8 pixman ignores the top byte and takes each pixel as opaque.
            const pixman_format_code_t samples = seeThrough ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
            raster::Reduction reduction(
                k * bitmap.Width(), k * bitmap.Height(), size, k, samples,
                [&](int y, const std::uint32_t* row) {
                    if (dither) {
                        dither->Row(y, row, surface->IndexRow(y));
                    } else if (seeThrough) {
                        // Undoes the premultiplying of FeedRows, so that a reduced surface holds
                        // its colours as DecodeWhole leaves them.
                        std::uint32_t* to = surface->Row(y);
                        for (int x = 0; x < size.width; ++x)
                            to[x] = raster::Straight(row[x]);
                    } else {
                        std::memcpy(surface->Row(y), row, static_cast<std::size_t>(size.width) * 4);
                    }
                });
            const auto feed = [&](const std::function<void(int, const std::uint32_t*)>& row) {
                FeedRows(bitmap, file, palette, seeThrough, row);
            };
            // A 700 x 500 picture at k = 3 has 2100 * 1500 = 3,150,000 pixels, over the limit of
            // 1,048,576, and goes to RowsAhead; one of 300 x 200 has 540,000 and is decoded here.
            const std::size_t renderingPixels = static_cast<std::size_t>(k * bitmap.Width()) *
                                                static_cast<std::size_t>(k * bitmap.Height());
            if (renderingPixels > kDecodedAhead) {
                raster::RowsAhead(k * bitmap.Width(), feed,
                                  [&](const std::uint32_t* row) { reduction.Push(row); });
            } else {
                // Push gets no row number, so the rows must reach it in order from the first.
                feed([&](int, const std::uint32_t* row) { reduction.Push(row); });
            }
        }
    } catch (const std::exception& error) {
        // The half-filled surface is freed on return; the caller never sees it.
        failure = error.what();
        return nullptr;
    }
    return surface;
}

}  // namespace plimbo::paint
