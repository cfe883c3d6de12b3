// Lines of text set in a face: how wide they are, how many characters fit, and their glyphs'
// coverage in one bitmap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/faces.h"

namespace plimbo::text {

// A line no wider than this: a caption of a thousand wide characters stays a few megabytes.
inline constexpr int kWidestLine = 32768;  // pixels

// A line's height in pixels.
int LineHeight(const Face& face);

// How wide the line's coverage is, in pixels, without drawing it.
int LineWidth(Face& face, std::string_view text);

// The line's coverage, a byte a pixel (0 none, 255 full), as wide as its glyphs reach and the
// face's Height() high with the baseline Ascent() from the top, with `margin` pixels bare on
// every side: where glyphs overlap the fuller one wins, and rows above and below the line are
// cut. Characters the face lacks show its .notdef glyph; bytes that are not UTF-8 show as
// U+FFFD. Empty (width 0) when the line draws nothing. A line is cut at kWidestLine pixels.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};
Coverage Cover(Face& face, std::string_view text, int margin);

// How many of the text's first characters a line `width` pixels wide shows whole: each
// glyph's ink ends within it (a row is cut on a whole character, never through a glyph).
std::size_t CharactersWithin(Face& face, std::string_view text, int width);

}  // namespace plimbo::text
