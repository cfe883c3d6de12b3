// The font files built into the program, by name, and a face's GPOS table as FreeType reads
// it: what the kerning tests read.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/embedded_fonts.h"

namespace plimbo::text {

struct BuiltInFace {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

inline const std::vector<BuiltInFace>& BuiltInFaces() {
    namespace e = embedded;
    static const std::vector<BuiltInFace> faces = {
        {"Comic Neue", e::ComicNeueRegular, e::ComicNeueRegularSize},
        {"Comic Neue Bold", e::ComicNeueBold, e::ComicNeueBoldSize},
        {"Kaushan Script", e::KaushanScriptRegular, e::KaushanScriptRegularSize},
        {"Liberation Mono", e::LiberationMonoRegular, e::LiberationMonoRegularSize},
        {"Liberation Sans", e::LiberationSansRegular, e::LiberationSansRegularSize},
        {"Liberation Sans Bold", e::LiberationSansBold, e::LiberationSansBoldSize},
        {"Liberation Sans Bold Italic", e::LiberationSansBoldItalic,
         e::LiberationSansBoldItalicSize},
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
