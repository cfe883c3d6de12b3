// The font files the game draws its text with, by name, and a face's GPOS table as FreeType
// reads it: what the kerning tests read.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/font_files.h"

namespace plimbo::text {

struct BuiltInFace {
    const char* name;
    const FontFile& file;
};

inline const std::vector<BuiltInFace>& BuiltInFaces() {
    namespace f = fonts;
    static const std::vector<BuiltInFace> faces = {
        {"Comic Neue", f::kComicNeueRegular},
        {"Comic Neue Bold", f::kComicNeueBold},
        {"Kaushan Script", f::kKaushanScriptRegular},
        {"Liberation Mono", f::kLiberationMonoRegular},
        {"Liberation Sans", f::kLiberationSansRegular},
        {"Liberation Sans Bold", f::kLiberationSansBold},
        {"Liberation Sans Bold Italic", f::kLiberationSansBoldItalic},
    };
    return faces;
}

// The face's GPOS table; empty when it has none.
inline std::vector<std::uint8_t> GposOf(FT_Face face) {
    FT_ULong length = 0;
    std::vector<std::uint8_t> table;
    if (FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, nullptr, &length) == 0) {
        table.resize(length);
        if (FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, table.data(), &length) != 0) table.clear();
    }
    return table;
}

}  // namespace plimbo::text
