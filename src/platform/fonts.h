// Lines of text as SDL surfaces for the painter, from the faces opened at the screen's scale.
#pragma once

#include <SDL.h>

#include <string_view>

#include "platform/scale.h"
#include "text/faces.h"
#include "text/layout.h"
#include "toolkit/component.h"

namespace plimbo::platform {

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
    Face* Get(const tk::Font& font, Scale scale = {});

  private:
    text::FontBook book_;
};

// The line as a surface in SDL_PIXELFORMAT_ARGB8888: `colour` in every pixel, the glyphs'
// coverage in alpha, as wide as its glyphs reach and Height() high with the baseline
// Ascent() from the top. Characters the face lacks show its .notdef glyph; bytes that are
// not UTF-8 show as U+FFFD. nullptr for an empty line or when SDL fails (SDL_GetError).
// The caller frees it. A line is cut at 32,768 pixels.
SDL_Surface* RenderLine(Face& face, std::string_view text, tk::Rgb colour);

// A dark edge round a line's glyphs, so that it reads over any picture: `radius` pixels wide.
struct Outline {
    tk::Rgb colour;
    int radius = 0;
};
// The line as RenderLine draws it with the outline round it: `radius` pixels larger on every
// side, its glyphs as far in.
SDL_Surface* RenderOutlinedLine(Face& face, std::string_view text, tk::Rgb colour, Outline outline);

}  // namespace plimbo::platform
