/*
 * Sets a line of text in one face, to measure or to draw it. Place walks the UTF-8 text with the
 * pen in 1/64 pixels and rounds only where a glyph lands, so rounding errors do not add up.
 * LineWidth and Cover both build on its result and therefore agree on the width. CharactersWithin
 * repeats the same pen steps in a loop of its own, so a change to the spacing in one has to be
 * made in the other.
 */
#include "text/layout.h"

#include <algorithm>

#include "utf8/utf8.h"

namespace plimbo::text {

int LineHeight(const Face& face) {
    return face.Height();
}

namespace {

// Where a line's glyphs go, from the pen's start: each glyph's first column, and the columns
// the line covers from `left` to `right` (pixels).
struct PlacedLine {
    struct Placed {
        const Face::Glyph* glyph;
        int x;
    };
    std::vector<Placed> placed;
    int left = 0;
    int right = 0;
};

PlacedLine Place(Face& face, std::string_view text) {
    PlacedLine line;
    FT_Pos pen = 0;  // 1/64 pixels
    FT_UInt previous = 0;
    for (std::size_t at = 0; at < text.size() && pen < kWidestLine * 64;) {
        const FT_UInt index = face.IndexOf(utf8::Next(text, at));
        const Face::Glyph* glyph = face.Get(index);
        // A glyph that cannot be rendered takes no room and leaves previous alone, so its
        // neighbours are kerned as if they touched.
        if (glyph == nullptr) continue;
        pen += face.Kerning(previous, index);
        const int x = FloorPixels(pen) + glyph->left;
        line.placed.push_back({glyph, x});
        // left starts at 0 and only goes down: ink 2 pixels before the pen's start widens the line
        // by 2, while a gap there stays as bare columns.
        line.left = std::min(line.left, x);
        line.right = std::max(line.right, x + glyph->width);
        pen += glyph->advance;
        // A line of spaces is as wide as they are.
        line.right = std::max(line.right, FloorPixels(pen));
        previous = index;
    }
    line.right = std::min<int>(line.right, kWidestLine);
    return line;
}

}  // namespace

int LineWidth(Face& face, std::string_view text) {
    const PlacedLine line = Place(face, text);
    return std::max(0, line.right - line.left);
}

Coverage Cover(Face& face, std::string_view text, int margin) {
    const PlacedLine line = Place(face, text);
    if (line.right <= line.left) return {};
    Coverage c;
    const int inner = line.right - line.left;
    c.width = inner + 2 * margin;
    c.height = face.Height() + 2 * margin;
    c.alpha.assign(static_cast<std::size_t>(c.width) * c.height, 0);
    for (const PlacedLine::Placed& p : line.placed) {
        const Face::Glyph& g = *p.glyph;
        const int x0 = p.x - line.left;
        const int y0 = face.Ascent() - g.top;
        // This is less than the glyph's width only where Place capped the line.
        const int x1 = std::min(g.width, inner - x0);
        // A glyph reaching 3 rows above the line has y0 = -3, so copying starts at its row 3.
        for (int y = std::max(0, -y0); y < g.rows && y0 + y < face.Height(); ++y) {
            std::uint8_t* to =
                c.alpha.data() + static_cast<std::size_t>(y0 + y + margin) * c.width + x0 + margin;
            const std::uint8_t* from = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
            for (int x = std::max(0, -x0); x < x1; ++x)
                to[x] = std::max(to[x], from[x]);
        }
    }
    return c;
}

std::size_t CharactersWithin(Face& face, std::string_view text, int width) {
    std::size_t whole = 0;
    std::size_t characters = 0;
    FT_Pos pen = 0;  // 1/64 pixels, as Place sets the glyphs
    FT_UInt previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        const FT_UInt index = face.IndexOf(utf8::Next(text, at));
        ++characters;
        const Face::Glyph* glyph = face.Get(index);
        if (glyph == nullptr) {
            whole = characters;
            continue;
        }
        pen += face.Kerning(previous, index);
        const int x = FloorPixels(pen) + glyph->left;
        // The ink is tested, not the pen, so spaces still count when they run past the width.
        if (glyph->width > 0 && x + glyph->width > width) break;
        pen += glyph->advance;
        previous = index;
        whole = characters;
    }
    return whole;
}

}  // namespace plimbo::text
