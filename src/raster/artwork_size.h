// The size a built-in picture is drawn at and the rendering it is made from: at its own size
// at the screen's scale, or squeezed or stretched to a box.
#pragma once

#include <cstddef>

#include "raster/scale.h"
#include "toolkit/bitmap.h"

namespace plimbo::raster {

// The size a built-in picture is drawn at, in screen pixels, and how far across and down the
// picture one screen pixel reaches, in the picture's own pixels: across / acrossPer each.
struct ArtworkSize {
    int width = 0;
    int height = 0;
    int across = 1;
    int acrossPer = 1;
    int down = 1;
    int downPer = 1;

    // At its own size at the scale: the whole picture and the part of a pixel beyond, as the
    // picture covers its box wherever the box's edges fall (Scale::Covering).
    static ArtworkSize Natural(const tk::Bitmap& bitmap, Scale scale);
    // Squeezed or stretched to `width` x `height` screen pixels.
    static ArtworkSize Stretched(const tk::Bitmap& bitmap, int width, int height);
    friend bool operator==(const ArtworkSize&, const ArtworkSize&) = default;
};

// The rendering (1 to 3) a picture is drawn from at that size: the smallest at least as large
// as the size asks, or the largest there is.
int RenderingFor(const tk::Bitmap& bitmap, const ArtworkSize& size);

// What the surface of a built-in picture at that size takes, in bytes.
std::size_t ArtworkBytes(const tk::Bitmap& bitmap, const ArtworkSize& size, bool seeThrough);

}  // namespace plimbo::raster
