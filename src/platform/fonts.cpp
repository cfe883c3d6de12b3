#include "platform/fonts.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/embedded_fonts.h"

namespace plimbo::platform {

namespace {

// A line no wider than this: a caption of a thousand wide characters stays a few megabytes.
constexpr FT_Pos kWidestLine = 32768;  // pixels

// The slant of an italic made from upright outlines: 12 degrees, as x += 0.212 y (16.16).
constexpr FT_Fixed kSlant = 0x0366A;

constexpr int Floor(FT_Pos x) {
    return static_cast<int>((x & -64) / 64);
}
constexpr int Ceil(FT_Pos x) {
    return Floor(x + 63);
}

FaceChoice Embedded(const unsigned char* data, std::size_t size, int style = kStyleNormal) {
    return {data, size, style};
}

// The next character of UTF-8 `text` from `at`, which it moves past it; U+FFFD for a byte
// that does not begin a whole, shortest sequence of a character.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t c = 0;
    if ((lead & 0xe0) == 0xc0) {
        more = 1;
        c = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        more = 2;
        c = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        more = 3;
        c = lead & 0x07;
    } else {
        return U'\uFFFD';
    }
    for (int k = 0; k < more; ++k) {
        if (at >= text.size() || (byte(at) & 0xc0) != 0x80) return U'\uFFFD';
        c = (c << 6) | (byte(at++) & 0x3f);
    }
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kShortest[more] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return U'\uFFFD';
    return c;
}

}  // namespace

FaceChoice ChooseFace(const tk::Font& font) {
    namespace e = embedded;
    const std::string_view face = font.face;
    const int addItalic = font.italic ? kStyleItalic : kStyleNormal;
    const int addBold = font.bold ? kStyleBold : kStyleNormal;
    if (face.starts_with("Courier")) {
        // Metric-compatible with Courier New: the high-score rows keep their designed width.
        return Embedded(e::LiberationMonoRegular, e::LiberationMonoRegularSize,
                        addBold | addItalic);
    }
    if (face == "Brush Script") {
        // A script face slants already.
        return Embedded(e::KaushanScriptRegular, e::KaushanScriptRegularSize, addBold);
    }
    if (face == "Comic Sans MS") {
        if (font.bold) return Embedded(e::ComicNeueBold, e::ComicNeueBoldSize, addItalic);
        return Embedded(e::ComicNeueRegular, e::ComicNeueRegularSize, addItalic);
    }
    // "MS Sans Serif" and any other face.
    if (font.bold && font.italic) {
        return Embedded(e::LiberationSansBoldItalic, e::LiberationSansBoldItalicSize);
    }
    if (font.bold) return Embedded(e::LiberationSansBold, e::LiberationSansBoldSize);
    return Embedded(e::LiberationSansRegular, e::LiberationSansRegularSize, addItalic);
}

Face::Face(FT_Face face, int style, long size) : face_(face), style_(style) {
    // The em `size` high: a Windows-style font's height without its internal leading.
    FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size), 72, 72);
    const FT_Fixed scale = face_->size->metrics.y_scale;
    ascent_ = Ceil(FT_MulFix(face_->ascender, scale));
    height_ = Ceil(FT_MulFix(face_->ascender - face_->descender, scale));
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face_, TTAG_GPOS, 0, nullptr, &length) == 0 && length > 0) {
        std::vector<std::uint8_t> gpos(length);
        if (FT_Load_Sfnt_Table(face_, TTAG_GPOS, 0, gpos.data(), &length) == 0) {
            pairs_ = PairKerning(std::move(gpos));
        }
    }
}

Face::~Face() {
    FT_Done_Face(face_);
}

const Face::Glyph* Face::Get(FT_UInt index) {
    if (auto it = glyphs_.find(index); it != glyphs_.end()) return it->second.get();
    std::unique_ptr<Glyph> made;
    // Light hinting, as desktops use: glyphs keep their designed widths, so a row of the
    // fixed-pitch list is as wide as the face's metrics say.
    if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot slot = face_->glyph;
        // The designed advance, unrounded: each glyph starts at its pen position's pixel, so
        // a line is as long as its characters' widths add up to.
        FT_Pos advance = (slot->linearHoriAdvance + 512) >> 10;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (style_ & kStyleBold) {
                // A tenth of the em wider, all of it in the stems.
                const FT_Pos strength = (face_->size->metrics.y_ppem / 10) * 64;
                FT_Outline_EmboldenXY(&slot->outline, strength, 0);
            }
            if (style_ & kStyleItalic) {
                FT_Matrix shear{0x10000, kSlant, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = slot->bitmap;
            made = std::make_unique<Glyph>();
            made->left = slot->bitmap_left;
            made->top = slot->bitmap_top;
            made->width = static_cast<int>(bitmap.width);
            made->rows = static_cast<int>(bitmap.rows);
            made->advance = advance;
            made->coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                std::memcpy(made->coverage.data() + static_cast<std::size_t>(y) * bitmap.width,
                            bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch,
                            bitmap.width);
            }
        }
    }
    return glyphs_.emplace(index, std::move(made)).first->second.get();
}

FT_Pos Face::Kerning(FT_UInt left, FT_UInt right) const {
    if (left == 0 || right == 0) return 0;
    if (!pairs_.Empty())
        return FT_MulFix(pairs_.Between(left, right), face_->size->metrics.x_scale);
    FT_Vector delta{0, 0};
    if (!FT_HAS_KERNING(face_) ||
        FT_Get_Kerning(face_, left, right, FT_KERNING_UNFITTED, &delta) != 0) {
        return 0;
    }
    return delta.x;
}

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
        const FT_UInt index = face.IndexOf(NextCharacter(text, at));
        const Face::Glyph* glyph = face.Get(index);
        if (glyph == nullptr) continue;
        pen += face.Kerning(previous, index);
        const int x = Floor(pen) + glyph->left;
        line.placed.push_back({glyph, x});
        line.left = std::min(line.left, x);
        line.right = std::max(line.right, x + glyph->width);
        pen += glyph->advance;
        // A line of spaces is as wide as they are.
        line.right = std::max(line.right, Floor(pen));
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

namespace {

// The line's coverage, a byte a pixel, with `margin` pixels bare on every side: where glyphs
// overlap the fuller one wins, and rows above and below the line are cut. Empty when the line
// draws nothing.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;
};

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
        const int x1 = std::min(g.width, inner - x0);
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

SDL_Surface* NewLine(int width, int height) {
    return SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
}

std::uint32_t* LineRow(SDL_Surface* surface, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            y * surface->pitch);
}

}  // namespace

SDL_Surface* RenderLine(Face& face, std::string_view text, tk::Rgb colour) {
    const Coverage c = Cover(face, text, 0);
    if (c.width == 0) return nullptr;
    SDL_Surface* surface = NewLine(c.width, c.height);
    if (surface == nullptr) return nullptr;
    // The colour in every pixel, the coverage in alpha.
    const std::uint32_t rgb =
        (std::uint32_t{colour.r} << 16) | (std::uint32_t{colour.g} << 8) | std::uint32_t{colour.b};
    for (int y = 0; y < c.height; ++y) {
        std::uint32_t* row = LineRow(surface, y);
        const std::uint8_t* alpha = c.alpha.data() + static_cast<std::size_t>(y) * c.width;
        for (int x = 0; x < c.width; ++x)
            row[x] = (std::uint32_t{alpha[x]} << 24) | rgb;
    }
    return surface;
}

SDL_Surface* RenderOutlinedLine(Face& face, std::string_view text, tk::Rgb colour,
                                Outline outline) {
    const int r = std::clamp(outline.radius, 0, 16);
    const Coverage c = Cover(face, text, r);
    if (c.width == 0) return nullptr;
    // The outline's coverage: the glyphs' widened by a disc of the radius, the most of what
    // lies within it.
    std::vector<std::pair<int, int>> disc;
    for (int dy = -r; dy <= r; ++dy) {
        for (int dx = -r; dx <= r; ++dx) {
            if (dx * dx + dy * dy <= r * r + r) disc.emplace_back(dx, dy);
        }
    }
    SDL_Surface* surface = NewLine(c.width, c.height);
    if (surface == nullptr) return nullptr;
    for (int y = 0; y < c.height; ++y) {
        std::uint32_t* row = LineRow(surface, y);
        for (int x = 0; x < c.width; ++x) {
            unsigned edge = 0;
            for (const auto& [dx, dy] : disc) {
                const int sx = x + dx;
                const int sy = y + dy;
                if (sx < 0 || sy < 0 || sx >= c.width || sy >= c.height) continue;
                edge =
                    std::max<unsigned>(edge, c.alpha[static_cast<std::size_t>(sy) * c.width + sx]);
                if (edge == 255) break;
            }
            // The text over its outline.
            const unsigned ink = c.alpha[static_cast<std::size_t>(y) * c.width + x];
            const unsigned under = edge * (255 - ink) / 255;
            const unsigned alpha = ink + under;
            if (alpha == 0) {
                row[x] = 0;
                continue;
            }
            const auto mix = [&](unsigned inked, unsigned edged) {
                return (inked * ink + edged * under + alpha / 2) / alpha;
            };
            row[x] = alpha << 24 | mix(colour.r, outline.colour.r) << 16 |
                     mix(colour.g, outline.colour.g) << 8 | mix(colour.b, outline.colour.b);
        }
    }
    return surface;
}

std::size_t CharactersWithin(Face& face, std::string_view text, int width) {
    std::size_t whole = 0;
    std::size_t characters = 0;
    FT_Pos pen = 0;  // 1/64 pixels, as Place sets the glyphs
    FT_UInt previous = 0;
    for (std::size_t at = 0; at < text.size();) {
        const FT_UInt index = face.IndexOf(NextCharacter(text, at));
        ++characters;
        const Face::Glyph* glyph = face.Get(index);
        if (glyph == nullptr) {
            whole = characters;
            continue;
        }
        pen += face.Kerning(previous, index);
        const int x = Floor(pen) + glyph->left;
        if (glyph->width > 0 && x + glyph->width > width) break;
        pen += glyph->advance;
        previous = index;
        whole = characters;
    }
    return whole;
}

FontBook::FontBook() {
    if (const FT_Error e = FT_Init_FreeType(&library_)) {
        library_ = nullptr;
        std::fprintf(stderr, "Plimbo: no text: FreeType error %d\n", e);
    }
}

FontBook::~FontBook() {
    open_.clear();  // the faces before their library
    if (library_ != nullptr) FT_Done_FreeType(library_);
}

Face* FontBook::Get(const tk::Font& font, raster::Scale scale) {
    if (library_ == nullptr) return nullptr;
    const FaceChoice choice = ChooseFace(font);
    const long size = scale.FontSize(std::max(1, font.pixels));
    const auto key = std::make_tuple(choice.data, choice.style, size);
    if (auto it = open_.find(key); it != open_.end()) return it->second.get();
    FT_Face face = nullptr;
    const FT_Error e =
        FT_New_Memory_Face(library_, choice.data, static_cast<FT_Long>(choice.size), 0, &face);
    std::unique_ptr<Face> opened;
    if (e == 0) {
        opened = std::make_unique<Face>(face, choice.style, size);
    } else {
        std::fprintf(stderr, "Plimbo: font %s %.2f px: FreeType error %d\n", font.face.c_str(),
                     static_cast<double>(size) / 64, e);
    }
    return open_.emplace(key, std::move(opened)).first->second.get();
}

}  // namespace plimbo::platform
