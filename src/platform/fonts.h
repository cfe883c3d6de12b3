// The designed faces mapped to the built-in fonts, opened with FreeType once per face and
// pixel size, and lines of text rendered with them for the painter.
#pragma once

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/kerning.h"
#include "raster/scale.h"
#include "toolkit/component.h"

namespace plimbo::platform {

// What a face is drawn with beyond its file, where the file itself lacks the style.
inline constexpr int kStyleNormal = 0;
inline constexpr int kStyleBold = 1;    // outlines thickened
inline constexpr int kStyleItalic = 2;  // outlines slanted

// A built-in font file and the styles added to it.
struct FaceChoice {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    int style = kStyleNormal;
    friend bool operator==(const FaceChoice&, const FaceChoice&) = default;
};

// "MS Sans Serif" and unknown faces: Liberation Sans; "Comic Sans MS": Comic Neue;
// "Brush Script": Kaushan Script; "Courier": Liberation Mono.
FaceChoice ChooseFace(const tk::Font& font);

// One built-in face at one size: its em is `size` high, in 1/64 pixels (a scaled font's
// height need not be a whole number of pixels). Glyphs are rendered once, on first use.
class Face {
  public:
    Face(FT_Face face, int style, long size);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // Pixels from the top of a line to its baseline, and a line's height: the face's ascender
    // and ascender minus descender, rounded up.
    int Ascent() const { return ascent_; }
    int Height() const { return height_; }

    struct Glyph {
        int left = 0;                        // from the pen to the coverage's first column
        int top = 0;                         // from the baseline up to its first row
        int width = 0;                       // columns of coverage
        int rows = 0;                        // rows of coverage
        FT_Pos advance = 0;                  // to the next pen position, in 1/64 pixels
        std::vector<std::uint8_t> coverage;  // width x rows, 0 (none) to 255 (full)
    };
    // The glyph of `index` (0: the face's .notdef); nullptr when FreeType cannot render it.
    const Glyph* Get(FT_UInt index);
    FT_UInt IndexOf(char32_t character) const { return FT_Get_Char_Index(face_, character); }
    // The adjustment between two glyphs, in 1/64 pixels: from the GPOS table's kerning, or
    // where a face has none there, from its old kern table.
    FT_Pos Kerning(FT_UInt left, FT_UInt right) const;

  private:
    FT_Face face_;
    int style_;
    int ascent_ = 0;
    int height_ = 0;
    PairKerning pairs_;
    std::unordered_map<FT_UInt, std::unique_ptr<Glyph>> glyphs_;
};

// A line's height in pixels.
int LineHeight(const Face& face);

// How wide RenderLine draws the line, in pixels, without drawing it.
int LineWidth(Face& face, std::string_view text);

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

// How many of the text's first characters a line `width` pixels wide shows whole: each
// glyph's ink ends within it (a row is cut on a whole character, never through a glyph).
std::size_t CharactersWithin(Face& face, std::string_view text, int width);

class FontBook {
  public:
    FontBook();  // starts FreeType
    ~FontBook();
    FontBook(const FontBook&) = delete;
    FontBook& operator=(const FontBook&) = delete;

    // The font at `scale` times its character height in pixels (the em height); nullptr
    // when it cannot be opened.
    Face* Get(const tk::Font& font, raster::Scale scale = {});

  private:
    FT_Library library_ = nullptr;
    std::map<std::tuple<const unsigned char*, int, long>, std::unique_ptr<Face>> open_;
};

}  // namespace plimbo::platform
