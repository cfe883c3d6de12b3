// Built-in pictures made into surfaces at the size they are drawn on the screen. The build
// renders each picture's artwork at 1x, 2x and 3x; a picture drawn at one of those sizes is
// decoded from its rendering as it stands, one drawn at any other size is reduced from the
// next larger rendering (never enlarged from a smaller one, but beyond 3x), with pixman's
// bilinear filter (raster/reduction.h). A large picture's rendering is in 256 colours: it is
// held at one byte a pixel with that palette, a reduced one brought back to it
// (raster/palette_dither.h). Tiles keep their coverage,
// reduced with it, so that their edges mix with what lies below them and never with their
// see-through colour.
#pragma once

#include <memory>
#include <string>

#include "raster/artwork_size.h"
#include "raster/surface.h"
#include "toolkit/bitmap.h"

namespace plimbo::paint {

// The surface of a built-in picture at that size. Opaque: indexed with the palette when its
// rendering has one (the large pictures), otherwise in the screen's format. See-through
// (`seeThrough`): blended, transparent where the picture's coverage or, for artwork without
// one, its see-through colour leaves it out. nullptr, with the reason in `failure`, when it
// cannot be made.
std::unique_ptr<raster::Surface> MakeArtworkSurface(const tk::Bitmap& bitmap,
                                                    const raster::ArtworkSize& size,
                                                    bool seeThrough, std::string& failure);

}  // namespace plimbo::paint
