// Lines of text rendered with the built-in faces: the surface the painter blends, the line's
// height and baseline, missing characters, broken UTF-8 and very long lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paint/text_lines.h"

namespace plimbo::paint {
namespace {

using Surface = std::unique_ptr<raster::Surface>;

Surface Render(Face& face, const std::string& text, tk::Rgb colour = tk::kWhite) {
    std::string failure;
    Surface line = RenderLine(face, text, colour, failure);
    EXPECT_EQ(failure, "");
    return line;
}

std::uint32_t PixelAt(const raster::Surface& s, int x, int y) {
    return s.Row(y)[x];
}

// Columns of the surface with any coverage, left to right.
std::vector<bool> InkedColumns(const raster::Surface& s) {
    std::vector<bool> columns(static_cast<std::size_t>(s.Width()));
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x)
            columns[static_cast<std::size_t>(x)] =
                columns[static_cast<std::size_t>(x)] || (PixelAt(s, x, y) >> 24) != 0;
    }
    return columns;
}

class FontsTest : public ::testing::Test {
  protected:
    Face& Get(const char* name, int pixels, bool bold = false, bool italic = false, int scale = 1) {
        tk::Font font = tk::Font::Pixels(name, pixels, tk::kWhite, bold, italic);
        Face* face = book.Get(font, raster::Scale::Whole(scale));
        EXPECT_NE(face, nullptr);
        return *face;
    }
    FontBook book;
};

TEST_F(FontsTest, EachFaceAndSizeIsOpenedOnce) {
    Face& sans = Get("MS Sans Serif", 13, true);
    EXPECT_EQ(&sans, &Get("MS Sans Serif", 13, true));
    EXPECT_NE(&sans, &Get("MS Sans Serif", 13));
    EXPECT_NE(&sans, &Get("MS Sans Serif", 13, true, false, 2));
    // The same file and size as "MS Sans Serif" 13 bold: one face.
    EXPECT_EQ(&sans, &Get("Unknown face", 13, true));
}

TEST_F(FontsTest, LinesAreAsHighAsTheFaceWithTheBaselineAtItsAscent) {
    // Ascender and ascender minus descender, rounded up, of each face the game uses: what
    // its labels and list rows were laid out with.
    const struct {
        const char* face;
        int pixels;
        bool bold, italic;
        int scale, ascent, height;
    } cases[] = {
        {"Comic Sans MS", 16, true, false, 1, 15, 19},
        {"Comic Sans MS", 16, true, false, 2, 29, 37},
        {"Brush Script", 16, false, false, 1, 18, 24},
        {"Brush Script", 16, false, false, 2, 35, 47},
        {"MS Sans Serif", 19, true, true, 1, 18, 22},
        {"MS Sans Serif", 19, true, true, 2, 35, 43},
        {"MS Sans Serif", 13, true, false, 1, 12, 15},
        {"Courier", 16, false, false, 1, 14, 19},
        {"Courier", 16, false, false, 2, 27, 37},
        {"MS Sans Serif", 11, false, false, 1, 10, 13},
        {"MS Sans Serif", 11, false, false, 2, 20, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.pixels) + " at " +
                     std::to_string(c.scale) + "x");
        Face& face = Get(c.face, c.pixels, c.bold, c.italic, c.scale);
        EXPECT_EQ(face.Ascent(), c.ascent);
        EXPECT_EQ(LineHeight(face), c.height);
        const Surface line = Render(face, "Hpg");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Height(), c.height);
        // The H stands on the baseline; the p and g reach below it.
        bool inkOnBaseline = false;
        bool inkJustBelow = false;
        for (int x = 0; x < line->Width() / 4; ++x) {
            inkOnBaseline = inkOnBaseline || (PixelAt(*line, x, c.ascent - 1) >> 24) > 128;
            inkJustBelow = inkJustBelow || (PixelAt(*line, x, c.ascent + 1) >> 24) > 0;
        }
        EXPECT_TRUE(inkOnBaseline);
        // The script face's H ends in a flourish under the line.
        if (std::string(c.face) != "Brush Script") {
            EXPECT_FALSE(inkJustBelow);
        }
    }
}

TEST_F(FontsTest, ALineIsItsColourByItsCoverageWithCoverageInAlpha) {
    Face& face = Get("Comic Sans MS", 16, true);
    const Surface line = Render(face, "Score 120", {255, 200, 16});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Format(), raster::PixelFormat::kSeeThrough);
    int full = 0;
    int partial = 0;
    int none = 0;
    for (int y = 0; y < line->Height(); ++y) {
        for (int x = 0; x < line->Width(); ++x) {
            const std::uint32_t p = PixelAt(*line, x, y);
            const std::uint32_t alpha = p >> 24;
            ASSERT_EQ(p, raster::SeeThroughPixel({255, 200, 16}, alpha)) << x << "," << y;
            full += alpha == 255;
            partial += alpha > 0 && alpha < 255;
            none += alpha == 0;
        }
    }
    EXPECT_GT(full, 50);
    EXPECT_GT(partial, 50) << "smooth edges";
    EXPECT_GT(none, full) << "the space between the strokes";
}

TEST_F(FontsTest, FixedPitchRowsAreAsWideAsTheirCharactersDesignedWidths) {
    // Liberation Mono's advance is 1229/2048 of the em: 9.6 pixels at 16, 19.2 at 32. A row
    // of the high-score list keeps that pitch instead of whole pixels a character.
    const std::string row = "12 L   1250 P ABCDEFGHIJ";  // 24 characters
    const Surface one = Render(Get("Courier", 16), row);
    const Surface two = Render(Get("Courier", 16, false, false, 2), row);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NEAR(one->Width(), 24 * 9.6, 2.0);
    EXPECT_NEAR(two->Width(), 24 * 19.2, 3.0);
    // At a scale between whole numbers, the face opens at its scaled size, 22.4 pixels at
    // 1.40: a row as wide as the characters' widths at that size, not at 22 or 23.
    Face* scaled =
        book.Get(tk::Font::Pixels("Courier", 16, tk::kWhite), raster::Scale::Twentieths(28));
    ASSERT_NE(scaled, nullptr);
    const Surface between = Render(*scaled, row);
    ASSERT_NE(between, nullptr);
    EXPECT_NEAR(between->Width(), 24 * 9.6 * 1.4, 2.5);
    EXPECT_NEAR(LineHeight(*scaled), 19 * 1.4, 1.0);
}

TEST_F(FontsTest, SpacesHaveWidthAndAnEmptyLineHasNoSurface) {
    Face& face = Get("MS Sans Serif", 11);
    const Surface space = Render(face, " ");
    ASSERT_NE(space, nullptr);
    EXPECT_GT(space->Width(), 1);
    const Surface three = Render(face, "   ");
    ASSERT_NE(three, nullptr);
    EXPECT_GE(three->Width(), 3 * space->Width() - 2);
    EXPECT_EQ(Render(face, ""), nullptr);
}

TEST_F(FontsTest, MissingCharactersAndBrokenBytesShowAsABoxNotNothing) {
    Face& face = Get("Brush Script", 16);
    // A snowman and a Chinese character are in none of the game's faces: each shows the
    // face's .notdef box, as wide as any other missing character.
    const Surface snowman = Render(face, "\xe2\x98\x83");
    const Surface han = Render(face, "\xe4\xb8\xad");
    ASSERT_NE(snowman, nullptr);
    ASSERT_NE(han, nullptr);
    EXPECT_EQ(snowman->Width(), han->Width());
    const std::vector<bool> ink = InkedColumns(*snowman);
    EXPECT_GT(std::count(ink.begin(), ink.end(), true), 3);
    // A lone continuation byte, a cut sequence and an over-long one each take the place of
    // one character, and what follows them is read as it stands.
    for (const std::string broken : {"\x80x", "\xe2\x98x", "\xc0\xafx"}) {
        SCOPED_TRACE(broken);
        const Surface line = Render(face, broken);
        ASSERT_NE(line, nullptr);
        EXPECT_GT(line->Width(), Render(face, "x")->Width());
        EXPECT_LT(line->Width(), Render(face, "xxxxx")->Width()) << "one stand-in, not one a byte";
    }
}

TEST_F(FontsTest, AVeryLongLineIsCutAtItsWidestNotAllocatedWhole) {
    Face& face = Get("MS Sans Serif", 19, true, true, 2);
    // 100,000 wide characters would be about 4 million pixels wide.
    const Surface line = Render(face, std::string(100000, 'W'));
    ASSERT_NE(line, nullptr);
    EXPECT_LE(line->Width(), 32768);
    EXPECT_GT(line->Width(), 30000);
}

}  // namespace
}  // namespace plimbo::paint
