// Lines of text as surfaces for the painter, from the faces opened at the screen's scale.
#pragma once

#include <memory>
#include <string_view>

#include "raster/scale.h"
#include "raster/surface.h"
#include "text/faces.h"
#include "text/layout.h"
#include "toolkit/component.h"

namespace plimbo::paint {

// The painter's names for the faces and their lines.
using text::CharactersWithin;
using text::ChooseFace;
using text::Face;
using text::FaceChoice;
using text::LineHeight;
using text::LineWidth;

// The faces at the screen's scale.
class FontBook {
  public:
    // The font at `scale` times its character height in pixels (the em height); nullptr
    // when it cannot be opened.
    Face* Get(const tk::Font& font, raster::Scale scale = {});
    // The font files' pages read so far given back to the system (text::FontBook).
    void GiveBackPages() { book_.GiveBackPages(); }

  private:
    text::FontBook book_;
};

// The line as a see-through surface: `colour` by the glyphs' coverage in every pixel, the
// coverage in alpha, as wide as its glyphs reach and Height() high with the baseline Ascent()
// from the top.
// Characters the face lacks show its .notdef glyph; bytes that are not UTF-8 show as U+FFFD.
// nullptr for an empty line, or with the reason in `failure` when it cannot be had. A line
// is cut at 32,768 pixels.
std::unique_ptr<raster::Surface> RenderLine(Face& face, std::string_view text, tk::Rgb colour,
                                            std::string& failure);

// A dark edge round a line's glyphs, so that it reads over any picture: `radius` pixels wide.
struct Outline {
    tk::Rgb colour;
    int radius = 0;
};
// The line as RenderLine draws it with the outline round it: `radius` pixels larger on every
// side, its glyphs as far in.
std::unique_ptr<raster::Surface> RenderOutlinedLine(Face& face, std::string_view text,
                                                    tk::Rgb colour, Outline outline,
                                                    std::string& failure);

}  // namespace plimbo::paint
