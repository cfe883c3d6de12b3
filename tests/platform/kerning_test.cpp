// Pair kerning read from the built-in faces' GPOS tables, and from damaged tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/embedded_fonts.h"
#include "platform/fonts.h"
#include "platform/kerning.h"

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace plimbo::platform {
namespace {

// Checks kerning at three levels: the values a Face gives for letter pairs, the width of a
// rendered line, and PairKerning fed with raw table bytes. The first two go through the FontBook.
// The last uses the fixture's own FreeType library, from which Gpos copies a font's table so that
// the test can damage it.
class KerningTest : public ::testing::Test {
  protected:
    KerningTest() { FT_Init_FreeType(&library); }
    ~KerningTest() override { FT_Done_FreeType(library); }

    std::vector<std::uint8_t> Gpos(const unsigned char* data, std::size_t size) {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Memory_Face(library, data, static_cast<FT_Long>(size), 0, &face), 0);
        FT_ULong length = 0;
        std::vector<std::uint8_t> table;
        // A length of 0 with no buffer makes FreeType report only the table's size; the second
        // call then fills the buffer. A font that does not open, or has no such table, gives an
        // empty result.
        if (face != nullptr && FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, nullptr, &length) == 0) {
            table.resize(length);
            FT_Load_Sfnt_Table(face, TTAG_GPOS, 0, table.data(), &length);
        }
        if (face != nullptr) FT_Done_Face(face);
        return table;
    }

    FT_Library library = nullptr;
    FontBook book;
};

TEST_F(KerningTest, TheFacesKernTheirClassicPairsAndLeaveOthersAlone) {
    const struct {
        const char* face;
        bool bold;
        const char* pair;
        bool kerned;
    } cases[] = {
        {"MS Sans Serif", false, "AV", true}, {"MS Sans Serif", false, "To", true},
        {"MS Sans Serif", true, "Wy", true},  {"MS Sans Serif", false, "HH", false},
        {"Comic Sans MS", true, "Te", true},  {"Comic Sans MS", true, "AV", true},
        {"Comic Sans MS", true, "nn", false}, {"Brush Script", false, "To", true},
        {"Courier", false, "AV", false},  // fixed pitch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + c.pair);
        Face* face = book.Get(tk::Font::Pixels(c.face, 16, tk::kWhite, c.bold));
        ASSERT_NE(face, nullptr);
        // Kerning takes glyph indices, not characters, and the order of the two counts: "AV" and
        // "VA" are separate pairs.
        const FT_Pos kerning = face->Kerning(face->IndexOf(static_cast<char32_t>(c.pair[0])),
                                             face->IndexOf(static_cast<char32_t>(c.pair[1])));
        if (c.kerned) {
            // Kerning is in 64ths of a pixel, negative when the letters move closer. At 16 pixels
            // the em is 16 * 64 = 1024 units.
            EXPECT_LT(kerning, -16) << "closer by a quarter of a pixel at least";
            EXPECT_GT(kerning, -16 * 64) << "by less than the em";
        } else {
            EXPECT_EQ(kerning, 0);
        }
    }
}

TEST_F(KerningTest, ALineMovesItsKernedPairsCloser) {
    // Eight "AV" in a row hold seven kerned "VA" more than eight lines of "AV" side by side.
    Face* face = book.Get(tk::Font::Pixels("MS Sans Serif", 16, tk::kWhite));
    ASSERT_NE(face, nullptr);
    const FT_Pos va = face->Kerning(face->IndexOf(U'V'), face->IndexOf(U'A'));
    SDL_Surface* row = RenderLine(*face, "AVAVAVAVAVAVAVAV", tk::kWhite);
    SDL_Surface* pair = RenderLine(*face, "AV", tk::kWhite);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(pair, nullptr);
    // Each "AV" width already holds its own kerning, so only the seven joints are added: a "VA" of
    // -64 would take 7 pixels off. The tolerance covers rounding to whole pixels.
    EXPECT_NEAR(row->w, 8 * pair->w + 7 * static_cast<double>(va) / 64, 2.0);
    // Without this line a face with no kerning at all would pass, as both sides above would then
    // agree.
    EXPECT_LT(row->w, 8 * pair->w - 4);
    SDL_FreeSurface(row);
    SDL_FreeSurface(pair);
}

TEST_F(KerningTest, ADamagedTableGivesNoKerningRatherThanReadingBeyondIt) {
    namespace e = embedded;
    const std::vector<std::uint8_t> whole =
        Gpos(e::LiberationSansRegular, e::LiberationSansRegularSize);
    // Also keeps the size minus one below from wrapping round on an empty table.
    ASSERT_GT(whole.size(), 1000u);
    const PairKerning reference(whole);
    ASSERT_FALSE(reference.Empty());
    EXPECT_TRUE(PairKerning(std::vector<std::uint8_t>{}).Empty());
    // Three bytes end in the middle of the header's version number.
    EXPECT_TRUE(PairKerning(std::vector<std::uint8_t>{0, 1, 0}).Empty());
    // Cut anywhere, or with bytes changed at random: every read stays inside the table (the
    // sanitizer build watches), and a glyph pair still gets a value.
    std::mt19937 random(7);
    // The upper bound is the last valid index, so as a new length it is shorter than the whole
    // table, and may be 0.
    std::uniform_int_distribution<std::size_t> anywhere(0, whole.size() - 1);
    // Even rounds cut the table short, odd ones overwrite up to 20 bytes and keep its length.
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
            // A changed byte can alter a value itself, so no exact result is expected. One
            // adjustment in the table is a signed 16-bit number, and the bound is forty times the
            // largest.
            for (unsigned right = 0; right < 200; right += 11)
                EXPECT_LT(std::abs(kerning.Between(left, right)), 40 * 32768);
        }
    }
}

}  // namespace
}  // namespace plimbo::platform
