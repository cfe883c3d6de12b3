/*
 * Turns a line of text into a see-through surface, plain or with an edge round its glyphs. Both
 * ways start from the coverage that Cover gives, one byte a pixel with rows packed at its width,
 * and colour it pixel by pixel into a surface of the same size. Coverage without width gives
 * nullptr and leaves `failure` as it was, so a caller can tell nothing to draw from an error.
 */
#include "paint/text_lines.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plimbo::paint {

Face* FontBook::Get(const tk::Font& font, raster::Scale scale) {
    // A font height of zero or less is raised to one pixel before it is scaled.
    return book_.Get(font, scale.FontSize(std::max(1, font.pixels)));
}

namespace {

using text::Cover;
using text::Coverage;

std::unique_ptr<raster::Surface> NewLine(int width, int height, std::string& failure) {
    return raster::Surface::Make(width, height, raster::PixelFormat::kSeeThrough, failure);
}

}  // namespace

std::unique_ptr<raster::Surface> RenderLine(Face& face, std::string_view text, tk::Rgb colour,
                                            std::string& failure) {
    const Coverage c = Cover(face, text, 0);
    if (c.width == 0) return nullptr;
    std::unique_ptr<raster::Surface> surface = NewLine(c.width, c.height, failure);
    if (surface == nullptr) return nullptr;
    // The colour by the coverage: 256 pixels, one for each level of it.
    std::uint32_t inked[256];
    for (std::uint32_t a = 0; a < 256; ++a)
        inked[a] = raster::SeeThroughPixel(colour, a);
    for (int y = 0; y < c.height; ++y) {
        std::uint32_t* row = surface->Row(y);
        const std::uint8_t* alpha = c.alpha.data() + static_cast<std::size_t>(y) * c.width;
        for (int x = 0; x < c.width; ++x)
            row[x] = inked[alpha[x]];
    }
    return surface;
}

std::unique_ptr<raster::Surface> RenderOutlinedLine(Face& face, std::string_view text,
                                                    tk::Rgb colour, Outline outline,
                                                    std::string& failure) {
    // The work for each pixel grows with the square of the radius, so it is capped. Cover gets the
    // capped value too, which keeps its margin in step with the disc.
    const int r = std::clamp(outline.radius, 0, 16);
    const Coverage c = Cover(face, text, r);
    if (c.width == 0) return nullptr;
    // The outline's coverage: the glyphs' widened by a disc of the radius, the most of what
    // lies within it.
    std::vector<std::pair<int, int>> disc;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            // The extra r rounds the disc out: radius 1 takes all 9 offsets, radius 2 takes 21,
            // leaving out only the corners.
            if (dx * dx + dy * dy <= r * r + r) disc.emplace_back(dx, dy);
        }
    }
    std::unique_ptr<raster::Surface> surface = NewLine(c.width, c.height, failure);
    if (surface == nullptr) return nullptr;
    for (int y = 0; y < c.height; ++y) {
        std::uint32_t* row = surface->Row(y);
        for (int x = 0; x < c.width; ++x) {
            unsigned edge = 0;
            for (const auto& [dx, dy] : disc) {
                const int sx = x + dx;
                const int sy = y + dy;
                // Without this, a column past either side would read from a neighbouring row.
                if (sx < 0 || sy < 0 || sx >= c.width || sy >= c.height) continue;
                edge =
                    std::max<unsigned>(edge, c.alpha[static_cast<std::size_t>(sy) * c.width + sx]);
                if (edge == 255) break;
            }
            // The text over its outline.
            const unsigned ink = c.alpha[static_cast<std::size_t>(y) * c.width + x];
            // The outline gets only what the ink leaves, so alpha stays within 255: ink 100 over
            // edge 200 gives under 121 and alpha 221.
            const unsigned under = edge * (255 - ink) / 255;
            const unsigned alpha = ink + under;
            // Premultiplied: each colour by its own share of the pixel.
            const auto mix = [&](unsigned inked, unsigned edged) {
                // The weights add up to alpha, so no channel exceeds it; 127 rounds to nearest.
                return (inked * ink + edged * under + 127) / 255;
            };
            row[x] = alpha << 24 | mix(colour.r, outline.colour.r) << 16 |
                     mix(colour.g, outline.colour.g) << 8 | mix(colour.b, outline.colour.b);
        }
    }
    return surface;
}

}  // namespace plimbo::paint
