// The designed faces mapped to the font files of Debian's font packages, and
// each opened with FreeType once per face and size.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "text/font_files.h"
#include "text/kerning.h"
#include "toolkit/component.h"

namespace plimbo::text {

// What a face is drawn with beyond its file, where the file itself lacks the
// style.
inline constexpr int kStyleNormal = 0;
inline constexpr int kStyleBold = 1;    // outlines thickened
inline constexpr int kStyleItalic = 2;  // outlines slanted

// A font file and the styles added to it.
struct FaceChoice {
    const FontFile* file = nullptr;
    int style = kStyleNormal;
    friend bool operator==(const FaceChoice&, const FaceChoice&) = default;
};

// "MS Sans Serif" and unknown faces: Liberation Sans; "Comic Sans MS": Comic
// Neue; "Brush Script": Kaushan Script; "Courier": Liberation Mono.
FaceChoice ChooseFace(const tk::Font& font);

// A length in FreeType's 1/64 pixels as whole pixels, rounded down or up.
constexpr int FloorPixels(FT_Pos x) {
    return static_cast<int>((x & -64) / 64);
}
constexpr int CeilPixels(FT_Pos x) {
    return FloorPixels(x + 63);
}

// One face at one size: its em is `size` high, in 1/64 pixels (a scaled font's
// height need not be a whole number of pixels). Glyphs are rendered once, on
// first use.
class Face {
  public:
    Face(FT_Face face, int style, long size);
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // Pixels from the top of a line to its baseline, and a line's height: the
    // face's ascender and ascender minus descender, rounded up.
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
    // The glyph of `index` (0: the face's .notdef); nullptr when FreeType cannot
    // render it.
    const Glyph* Get(FT_UInt index);
    FT_UInt IndexOf(char32_t character) const { return FT_Get_Char_Index(face_, character); }
    // The adjustment between two glyphs, in 1/64 pixels: from the GPOS table's
    // kerning, or where a face has none there, from its old kern table.
    FT_Pos Kerning(FT_UInt left, FT_UInt right) const;

  private:
    FT_Face face_;
    int style_;
    int ascent_ = 0;
    int height_ = 0;
    PairKerning pairs_;
    std::unordered_map<FT_UInt, std::unique_ptr<Glyph>> glyphs_;
};

class FontBook {
  public:
    FontBook();  // starts FreeType
    ~FontBook();
    FontBook(const FontBook&) = delete;
    FontBook& operator=(const FontBook&) = delete;

    // The font with its em `size` high in 1/64 pixels; nullptr when it cannot be
    // opened.
    Face* Get(const tk::Font& font, long size) { return Open(ChooseFace(font), size); }
    // The face chosen, opened once per style and size from its file, which is
    // mapped into memory once for all of them; nullptr when it cannot be, which
    // standard error tells once a file, naming the file and its package.
    Face* Open(const FaceChoice& choice, long size);
    // Gives the memory of the font files' pages read so far back to the system, as the
    // built-in files' (tk::GiveBackAssetPages): what is needed again is read again from the
    // files, still in the system's cache.
    void GiveBackPages();

  private:
    // A font file's bytes, mapped read-only; none when it could not be.
    struct Mapping {
        const FT_Byte* bytes = nullptr;
        std::size_t size = 0;
    };
    const Mapping& Map(const FontFile& file);

    FT_Library library_ = nullptr;
    std::map<const FontFile*, Mapping> files_;
    std::map<std::tuple<const FontFile*, int, long>, std::unique_ptr<Face>> open_;
    std::set<const FontFile*> failed_;
};

}  // namespace plimbo::text
