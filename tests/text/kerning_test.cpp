// Pair kerning in lines of the built-in faces, and read from damaged tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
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

// The table's first `size` bytes in a vector whose room beyond them holds `beyond`: what a
// read past the table's end would find there.
std::vector<std::uint8_t> CutWithRoom(const std::vector<std::uint8_t>& table, std::size_t size,
                                      const std::vector<std::uint8_t>& beyond) {
    std::vector<std::uint8_t> bytes = beyond;
    bytes.resize(std::max(bytes.size(), table.size()));
    std::copy(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(size), bytes.begin());
    bytes.resize(size);  // keeps its room, and what lies in it
    return bytes;
}

// A GPOS table of one kerning lookup, one list of pairs: glyph `first + k` followed by glyph
// `k` changes its advance by -(10 k + 1), for k of 1 to 4. The pairs come last, so that a table
// cut short still holds together up to its last byte.
std::vector<std::uint8_t> SmallGpos(unsigned first) {
    std::vector<std::uint8_t> t;
    const auto u16 = [&t](unsigned v) {
        t.push_back(static_cast<std::uint8_t>(v >> 8));
        t.push_back(static_cast<std::uint8_t>(v));
    };
    constexpr unsigned kPairs = 4;
    u16(1), u16(0), u16(0), u16(10), u16(24);  // version 1.0; no scripts; features; lookups
    u16(1), u16(0x6b65), u16(0x726e), u16(8);  // 10: one feature, 'kern', at 18
    u16(0), u16(1), u16(0);                    // 18: its one lookup, number 0
    u16(1), u16(4);                            // 24: one lookup, at 28
    u16(2), u16(0), u16(1), u16(8);            // 28: pair adjustment, one subtable at 36
    const std::size_t subtable = t.size();     // 36: format 1, coverage after the offsets
    u16(1), u16(10 + 2 * kPairs), u16(0x0004), u16(0), u16(kPairs);
    const std::size_t offsets = t.size();
    for (unsigned k = 0; k < kPairs; ++k)
        u16(0);
    u16(1), u16(kPairs);  // coverage: the first glyphs
    for (unsigned k = 1; k <= kPairs; ++k)
        u16(first + k);
    for (unsigned k = 1; k <= kPairs; ++k) {  // each first glyph's pairs: one
        const std::size_t set = t.size() - subtable;
        t[offsets + 2 * (k - 1)] = static_cast<std::uint8_t>(set >> 8);
        t[offsets + 2 * (k - 1) + 1] = static_cast<std::uint8_t>(set);
        u16(1), u16(k), u16(static_cast<std::uint16_t>(-static_cast<int>(10 * k + 1)));
    }
    return t;
}

TEST_F(KerningTest, ADamagedTableGivesNoKerningRatherThanReadingBeyondIt) {
    const std::vector<std::uint8_t> font = Gpos(fonts::kLiberationSansRegular);
    ASSERT_GT(font.size(), 1000u);
    ASSERT_FALSE(PairKerning(font).Empty());
    EXPECT_TRUE(PairKerning(std::vector<std::uint8_t>{}).Empty());
    EXPECT_TRUE(PairKerning(std::vector<std::uint8_t>{0, 1, 0}).Empty());
    const std::vector<std::uint8_t> small = SmallGpos(100);
    const PairKerning whole(small);
    for (unsigned k = 1; k <= 4; ++k) {
        EXPECT_EQ(whole.Between(100 + k, k), -static_cast<int>(10 * k + 1));
        EXPECT_EQ(whole.Between(100 + k, k + 1), 0);
    }
    // A table cut short, or with bytes changed at random, kerns the same whatever lies beyond
    // its end: once the rest of the real table, once bytes of no meaning. A read past the end
    // would tell them apart (and the sanitizer build would stop it). The small table is cut at
    // every byte, the font's own at random.
    const auto same = [](const std::vector<std::uint8_t>& table, std::size_t size,
                         const std::vector<std::uint8_t>& real, unsigned glyphs, unsigned step) {
        const PairKerning rest(CutWithRoom(table, size, real));
        const PairKerning meaningless(
            CutWithRoom(table, size, std::vector<std::uint8_t>(real.size(), 0xA5)));
        for (unsigned left = 0; left < glyphs; left += step) {
            for (unsigned right = 0; right < glyphs; right += step) {
                if (rest.Between(left, right) != meaningless.Between(left, right)) {
                    ADD_FAILURE() << "cut at " << size << " of " << real.size() << ", pair " << left
                                  << " " << right;
                    return false;
                }
            }
        }
        return true;
    };
    for (std::size_t size = 0; size < small.size(); ++size)
        ASSERT_TRUE(same(small, size, small, 110, 1));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> anywhere(0, font.size() - 1);
    for (int k = 0; k < 100; ++k) {
        std::vector<std::uint8_t> damaged = font;
        for (int n = 0; n < 20; ++n)
            damaged[anywhere(random)] = static_cast<std::uint8_t>(random());
        ASSERT_TRUE(same(damaged, k % 2 == 0 ? anywhere(random) : font.size(), font, 400, 3));
    }
}

}  // namespace
}  // namespace plimbo::text
