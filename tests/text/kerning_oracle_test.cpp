// Our kerning against HarfBuzz's: for every pair of printable ASCII characters in each
// built-in face, the change to the first glyph's advance that we read equals the one HarfBuzz
// positions, in font units (HarfBuzz at its default scale of the em, where nothing is
// rounded). HarfBuzz is linked into this test alone; the game never uses it.
#include <gtest/gtest.h>
#include <hb.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "text/built_in_faces.h"
#include "text/kerning.h"

namespace plimbo::text {
namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';

// Every step of shaping switched off but kerning, so that each character keeps its own glyph
// and only the pair's kerning moves it.
const char* const kOnlyKerning[] = {"-liga", "-clig", "-calt", "-rclt", "-dlig", "-rlig",
                                    "-ccmp", "-locl", "-curs", "-dist", "-mark", "-mkmk"};

struct Shaped {
    unsigned firstGlyph = 0;
    unsigned secondGlyph = 0;
    int firstAdvance = 0;  // change to the first glyph's advance
    // What else HarfBuzz moved: offsets of either glyph, the second's advance, any vertical
    // change. Our kerning has none of these.
    bool otherwiseMoved = false;
    bool oneGlyphEach = false;
};

class HarfBuzzFace {
  public:
    explicit HarfBuzzFace(const BuiltInFace& face) {
        hb_blob_t* blob = hb_blob_create_from_file(face.file.path);
        hb_face_t* hbFace = hb_face_create(blob, 0);
        font_ = hb_font_create(hbFace);  // scaled to the em: font units
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
        for (const char* feature : kOnlyKerning) {
            hb_feature_t f{};
            EXPECT_TRUE(hb_feature_from_string(feature, -1, &f)) << feature;
            features_.push_back(f);
        }
        buffer_ = hb_buffer_create();
    }
    ~HarfBuzzFace() {
        hb_buffer_destroy(buffer_);
        hb_font_destroy(font_);
    }
    HarfBuzzFace(const HarfBuzzFace&) = delete;
    HarfBuzzFace& operator=(const HarfBuzzFace&) = delete;

    Shaped Pair(char first, char second) {
        const char pair[] = {first, second};
        hb_buffer_clear_contents(buffer_);
        hb_buffer_add_utf8(buffer_, pair, 2, 0, 2);
        hb_buffer_set_direction(buffer_, HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer_, HB_SCRIPT_LATIN);
        hb_buffer_set_language(buffer_, hb_language_from_string("en", -1));
        hb_shape(font_, buffer_, features_.data(), static_cast<unsigned>(features_.size()));
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* at = hb_buffer_get_glyph_positions(buffer_, &count);
        Shaped shaped;
        shaped.oneGlyphEach = count == 2;
        if (!shaped.oneGlyphEach) return shaped;
        shaped.firstGlyph = info[0].codepoint;
        shaped.secondGlyph = info[1].codepoint;
        shaped.firstAdvance =
            at[0].x_advance - hb_font_get_glyph_h_advance(font_, info[0].codepoint);
        shaped.otherwiseMoved =
            at[0].x_offset != 0 || at[0].y_offset != 0 || at[0].y_advance != 0 ||
            at[1].x_offset != 0 || at[1].y_offset != 0 || at[1].y_advance != 0 ||
            at[1].x_advance != hb_font_get_glyph_h_advance(font_, info[1].codepoint);
        return shaped;
    }

  private:
    hb_font_t* font_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    std::vector<hb_feature_t> features_;
};

TEST(KerningOracleTest, EveryPrintablePairOfEveryFaceKernsAsHarfBuzzKernsIt) {
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const BuiltInFace& built : BuiltInFaces()) {
        SCOPED_TRACE(built.name);
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, built.file.path, 0, &face), 0);
        const PairKerning ours(GposOf(face));
        HarfBuzzFace harfBuzz(built);
        int pairs = 0;
        int kerned = 0;
        std::vector<std::string> disagreements;
        for (char first = kFirstPrintable; first <= kLastPrintable; ++first) {
            for (char second = kFirstPrintable; second <= kLastPrintable; ++second) {
                const std::string pair{first, second};
                const unsigned left = FT_Get_Char_Index(face, static_cast<unsigned char>(first));
                const unsigned right = FT_Get_Char_Index(face, static_cast<unsigned char>(second));
                ASSERT_NE(left, 0u) << "'" << first << "' missing";
                ASSERT_NE(right, 0u) << "'" << second << "' missing";
                const Shaped theirs = harfBuzz.Pair(first, second);
                ASSERT_TRUE(theirs.oneGlyphEach) << "\"" << pair << "\"";
                ASSERT_EQ(theirs.firstGlyph, left) << "\"" << pair << "\"";
                ASSERT_EQ(theirs.secondGlyph, right) << "\"" << pair << "\"";
                // Where a face's GPOS table has no kerning, the game reads its old kern table
                // through FreeType, as HarfBuzz falls back to it.
                int value = ours.Between(left, right);
                if (ours.Empty()) {
                    FT_Vector delta{0, 0};
                    if (FT_HAS_KERNING(face) &&
                        FT_Get_Kerning(face, left, right, FT_KERNING_UNSCALED, &delta) == 0) {
                        value = static_cast<int>(delta.x);
                    }
                }
                ++pairs;
                kerned += value != 0;
                if (value != theirs.firstAdvance || theirs.otherwiseMoved) {
                    disagreements.push_back("\"" + pair + "\": ours " + std::to_string(value) +
                                            ", HarfBuzz " + std::to_string(theirs.firstAdvance) +
                                            (theirs.otherwiseMoved ? " and more moved" : ""));
                }
            }
        }
        std::printf("%s: %d pairs, %d kerned (GPOS kerning: %s), %zu disagree\n", built.name, pairs,
                    kerned, ours.Empty() ? "none" : "yes", disagreements.size());
        std::string shown;
        for (std::size_t k = 0; k < disagreements.size() && k < 20; ++k)
            shown += "\n  " + disagreements[k];
        EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " pairs:" << shown;
        // Agreement on nothing proves nothing: a face with kerning kerns some pairs.
        if (!ours.Empty()) {
            EXPECT_GT(kerned, 0);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

}  // namespace
}  // namespace plimbo::text
