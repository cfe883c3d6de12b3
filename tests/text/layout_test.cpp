// Lines laid out glyph by glyph: each advance as designed to the nearest 1/64 pixel, and how
// many characters a line of a given width shows whole.
#include "text/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "text/faces.h"
#include "text/font_files.h"
#include FT_ADVANCES_H

namespace plimbo::text {
namespace {

const tk::Font kMono = tk::Font::Pixels("Courier", 16, tk::kBlack);  // Liberation Mono

// The designed advance of the digit 0 in Liberation Mono, in ems.
double ZeroAdvanceInEms() {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    double ems = 0;
    if (FT_New_Face(library, fonts::kLiberationMonoRegular.path, 0, &face) == 0) {
        FT_Fixed units = 0;
        FT_Get_Advance(face, FT_Get_Char_Index(face, U'0'), FT_LOAD_NO_SCALE, &units);
        ems = static_cast<double>(units) / face->units_per_EM;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ems;
}

TEST(LineLayout, EachAdvanceIsTheDesignedOneToTheNearestSixtyFourthOfAPixel) {
    const double ems = ZeroAdvanceInEms();
    ASSERT_GT(ems, 0.5);
    FontBook book;
    int tried = 0;
    // At the sizes where the designed advance lies in the top quarter of a sixty-fourth, 1000
    // characters come out within a quarter of a sixty-fourth each of 1000 designed advances:
    // cut instead of rounded, they would fall short by three quarters each.
    for (long size = 8 * 64; size <= 16 * 64; size += 3) {
        const double advance = ems * static_cast<double>(size);  // in 1/64 pixels
        if (advance - std::floor(advance) < 0.75) continue;
        SCOPED_TRACE(size);
        Face* face = book.Get(kMono, size);
        ASSERT_NE(face, nullptr);
        const int thousand =
            LineWidth(*face, std::string(2000, '0')) - LineWidth(*face, std::string(1000, '0'));
        EXPECT_NEAR(thousand, 1000 * advance / 64, 0.5 * 1000 / 64);
        ++tried;
    }
    EXPECT_GT(tried, 10);
}

TEST(LineLayout, ALineShowsEveryCharacterWhoseInkEndsWithinItsWidth) {
    FontBook book;
    for (const long size : {11 * 64, 16 * 64, 16 * 64 + 40}) {
        SCOPED_TRACE(size);
        Face* face = book.Get(kMono, size);
        ASSERT_NE(face, nullptr);
        const Face::Glyph* zero = face->Get(face->IndexOf(U'0'));
        ASSERT_NE(zero, nullptr);
        for (std::size_t k = 1; k <= 4; ++k) {
            // Where the k-th glyph's ink ends: its pen position's pixel, then its bitmap.
            const int end =
                FloorPixels(static_cast<FT_Pos>(k - 1) * zero->advance) + zero->left + zero->width;
            EXPECT_EQ(CharactersWithin(*face, "0000", end), k) << "ink ending on the edge";
            EXPECT_EQ(CharactersWithin(*face, "0000", end - 1), k - 1) << "a pixel short";
        }
    }
}

}  // namespace
}  // namespace plimbo::text
