// Pair kerning in lines of the built-in faces, and read from damaged tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "text/built_in_faces.h"
#include "text/faces.h"
#include "text/kerning.h"
#include "text/layout.h"

namespace plimbo::text {
namespace {

class KerningTest : public ::testing::Test {
  protected:
    KerningTest() { FT_Init_FreeType(&library); }
    ~KerningTest() override { FT_Done_FreeType(library); }

    std::vector<std::uint8_t> Gpos(const FontFile& file) {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Face(library, file.path, 0, &face), 0);
        if (face == nullptr) return {};
        std::vector<std::uint8_t> table = GposOf(face);
        FT_Done_Face(face);
        return table;
    }

    FT_Library library = nullptr;
    FontBook book;
};

TEST_F(KerningTest, ALineMovesItsKernedPairsCloser) {
    // Eight "AV" in a row hold seven kerned "VA" more than eight lines of "AV" side by side.
    Face* face = book.Get(tk::Font::Pixels("MS Sans Serif", 16, tk::kWhite), 16 * 64);
    ASSERT_NE(face, nullptr);
    const FT_Pos va = face->Kerning(face->IndexOf(U'V'), face->IndexOf(U'A'));
    const int row = LineWidth(*face, "AVAVAVAVAVAVAVAV");
    const int pair = LineWidth(*face, "AV");
    EXPECT_NEAR(row, 8 * pair + 7 * static_cast<double>(va) / 64, 2.0);
    EXPECT_LT(row, 8 * pair - 4);
}

TEST_F(KerningTest, ADamagedTableGivesNoKerningRatherThanReadingBeyondIt) {
    const std::vector<std::uint8_t> whole = Gpos(fonts::kLiberationSansRegular);
    ASSERT_GT(whole.size(), 1000u);
    const PairKerning reference(whole);
    ASSERT_FALSE(reference.Empty());
    EXPECT_TRUE(PairKerning(std::vector<std::uint8_t>{}).Empty());
    EXPECT_TRUE(PairKerning(std::vector<std::uint8_t>{0, 1, 0}).Empty());
    // Cut anywhere, or with bytes changed at random: every read stays inside the table (the
    // sanitizer build watches), and a glyph pair still gets a value.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> anywhere(0, whole.size() - 1);
    for (int k = 0; k < 200; ++k) {
        std::vector<std::uint8_t> damaged = whole;
        if (k % 2 == 0) {
            damaged.resize(anywhere(random));
        } else {
            for (int n = 0; n < 20; ++n)
                damaged[anywhere(random)] = static_cast<std::uint8_t>(random());
        }
        const PairKerning kerning(std::move(damaged));
        for (unsigned left = 0; left < 200; left += 7) {
            for (unsigned right = 0; right < 200; right += 11)
                EXPECT_LT(std::abs(kerning.Between(left, right)), 40 * 32768);
        }
    }
}

}  // namespace
}  // namespace plimbo::text
