// The built-in pictures as the artwork makes them: sizes, see-through colours, the looks the
// game relies on (words where labels sit, arrows, tiles told apart), and the 2x rendering
// being the same picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "toolkit/assets.h"
#include "toolkit/png.h"
#include "ui/pictures.h"

namespace plimbo::pictures {
namespace {

using tk::Rgb;

// The block tiles' names, from a table: GCC 12 at -O3 warns of a bogus overlap in a name built
// as "b" + a number.
constexpr const char* kBlockNames[] = {"b0", "b1", "b2", "b3", "b4",  "b5",
                                       "b6", "b7", "b8", "b9", "b10", "b11"};

struct Named {
    std::string name;
    std::function<tk::Image()> make;
    int width;
    int height;
    bool paletted = false;  // 256 colours at most, in a palette
};

const std::vector<Named>& AllPictures() {
    static const std::vector<Named> all = [] {
        std::vector<Named> list{
            {"Img0", MenuPicture, 1024, 768, true},
            {"Imageback", GameBackdrop, 1024, 768, true},
            {"imggameback", PlayfieldBackground, 440, 560, true},
            {"Imagescore", SidePanel, 70, 400},
            {"Imagehighscore", HighScoreBackdrop, 440, 560, true},
            {"imgbonus", BonusBanner, 70, 100},
            {"ImgS", SpecialS, 20, 20},
            {"ImgC", SpecialC, 20, 20},
            {"ImgB", SpecialB, 20, 20},
            {"Imgsmallblock", SmallBlock, 20, 20},
            {"IMGHV", SpecialHV, 20, 20},
            {"IMGUN", SpecialUN, 20, 20},
        };
        for (int kind = 0; kind < 12; ++kind)
            list.push_back({kBlockNames[kind], [kind] { return BlockTile(kind); }, 20, 20});
        return list;
    }();
    return all;
}

// Pixels of the rectangle (left, top, width, height) for which `test` holds.
int CountIn(const tk::Bitmap& b, int left, int top, int width, int height,
            const std::function<bool(Rgb)>& test) {
    int n = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x)
            n += test(b.At(x, y)) ? 1 : 0;
    }
    return n;
}

int Difference(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::vector<Rgb> Decode(const tk::PictureFile& file) {
    std::vector<Rgb> pixels;
    tk::DecodePng(file, [&](int, const Rgb* row) {
        const tk::PngSize size = tk::ReadPngSize(file);
        pixels.insert(pixels.end(), row, row + size.width);
    });
    return pixels;
}

TEST(Pictures, TheirFilesReadTheSameOnceTheirPagesAreGivenBack) {
    // The pages are read again from the program file: were they the program's own memory,
    // they would read as zeros.
    const tk::PictureFile menu = *MenuPicture()->Artwork(2);
    ASSERT_GT(menu.size, std::size_t{1} << 16) << "pages of their own to give back";
    const std::vector<unsigned char> before(menu.data, menu.data + menu.size);
    tk::GiveBackAssetPages();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), menu.data));
    EXPECT_EQ(tk::ReadPngSize(menu).width, 2 * MenuPicture()->Width());
}

TEST(Pictures, EachHasItsSizeAndA2xRenderingOfTheSamePicture) {
    for (const Named& p : AllPictures()) {
        SCOPED_TRACE(p.name);
        const tk::Image image = p.make();
        ASSERT_EQ(image->Width(), p.width);
        ASSERT_EQ(image->Height(), p.height);
        ASSERT_NE(image->Artwork(2), nullptr);
        // Each 2 x 2 block of the 2x rendering averages to about the 1x pixel.
        const std::vector<Rgb> two = Decode(*image->Artwork(2));
        const int w2 = 2 * p.width;
        long total = 0;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                int mean[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const Rgb c =
                        two[static_cast<std::size_t>((2 * y + k / 2) * w2 + 2 * x + k % 2)];
                    mean[0] += c.r;
                    mean[1] += c.g;
                    mean[2] += c.b;
                }
                total += Difference(image->At(x, y), Rgb{static_cast<std::uint8_t>(mean[0] / 4),
                                                         static_cast<std::uint8_t>(mean[1] / 4),
                                                         static_cast<std::uint8_t>(mean[2] / 4)});
            }
        }
        EXPECT_LT(total / (p.width * p.height), 12) << "mean difference in a channel";
    }
}

TEST(Pictures, TheLargeOnesArePalettedAtBothSizesAndTheirIndicesGiveTheirPixels) {
    for (const Named& p : AllPictures()) {
        SCOPED_TRACE(p.name);
        const tk::Image image = p.make();
        for (const int scale : {1, 2}) {
            SCOPED_TRACE(scale);
            ASSERT_EQ(image->Paletted(scale), p.paletted);
            if (!p.paletted) continue;
            const std::span<const Rgb> palette = image->Palette(scale);
            EXPECT_GT(palette.size(), 64u) << "the picture's shades, not a few flat colours";
            const std::vector<Rgb> pixels = Decode(*image->Artwork(scale));
            std::size_t k = 0;
            int wrong = 0;
            int beyond = 0;  // indices past the palette the game read: drawn from no colour
            tk::DecodePngIndexed(*image->Artwork(scale), [&](int, const std::uint8_t* row) {
                for (int x = 0; x < p.width * scale; ++x, ++k) {
                    if (row[x] >= palette.size()) {
                        ++beyond;
                        continue;
                    }
                    wrong += palette[row[x]] != pixels[k];
                }
            });
            EXPECT_EQ(k, pixels.size());
            EXPECT_EQ(beyond, 0);
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(Pictures, TilesAreSeeThroughAtTheirCornersOnly) {
    const std::vector<std::tuple<std::string, tk::Image, Rgb>> tiles = [] {
        std::vector<std::tuple<std::string, tk::Image, Rgb>> list{
            {"ImgS", SpecialS(), kCream},       {"ImgC", SpecialC(), kCream},
            {"ImgB", SpecialB(), kCream},       {"Imgsmallblock", SmallBlock(), kCream},
            {"IMGHV", SpecialHV(), kNearBlack}, {"IMGUN", SpecialUN(), kNearBlack}};
        for (int kind = 0; kind < 12; ++kind) {
            list.emplace_back(kBlockNames[kind], BlockTile(kind), kind == 4 ? tk::kWhite : kCream);
        }
        return list;
    }();
    for (const auto& [name, tile, key] : tiles) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tile->KeyColour(), key);
        for (const auto& [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}})
            EXPECT_EQ(tile->At(x, y), key) << "corner " << x << "," << y;
        // No holes: the key colour only round the edge.
        EXPECT_EQ(CountIn(*tile, 7, 9, 6, 6, [see = key](Rgb c) { return c == see; }), 0);
        // The 2x rendering keeps the same see-through colour.
        EXPECT_EQ(Decode(*tile->Artwork(2))[39 * 40], key);
    }
}

TEST(Pictures, TheKindsOfBlockAreToldApartAtAGlanceExceptOneAndTen) {
    std::vector<tk::Image> tiles;
    for (int kind = 0; kind < 12; ++kind)
        tiles.push_back(BlockTile(kind));
    EXPECT_EQ(tiles[1]->Pixels(), tiles[10]->Pixels());
    EXPECT_NE(tiles[1].get(), tiles[10].get()) << "each cell still tells which it was given";
    for (int a = 1; a < 12; ++a) {
        // Pale sky blues: light, with more blue than red.
        int red = 0;
        int blue = 0;
        for (const Rgb c : tiles[static_cast<std::size_t>(a)]->Pixels()) {
            red += c.r;
            blue += c.b;
        }
        EXPECT_GT(blue / 400, 195) << "b" << a;
        EXPECT_GT(blue, red) << "b" << a;
        for (int b = a + 1; b < 12; ++b) {
            if (a == 1 && b == 10) continue;
            const tk::Bitmap& x = *tiles[static_cast<std::size_t>(a)];
            const tk::Bitmap& y = *tiles[static_cast<std::size_t>(b)];
            int differing = 0;
            for (int k = 0; k < 400; ++k) {
                differing += Difference(x.Pixels()[static_cast<std::size_t>(k)],
                                        y.Pixels()[static_cast<std::size_t>(k)]) > 20;
            }
            EXPECT_GE(differing, 100) << "b" << a << " and b" << b << " look alike";
        }
    }
}

TEST(Pictures, TheWanderingBlocksShowWhiteArrowsTheirWay) {
    // The longest run of pure white along the middle row and the middle column.
    const auto runs = [](const tk::Bitmap& b) {
        int across = 0;
        int down = 0;
        for (int k = 0, a = 0, d = 0; k < 20; ++k) {
            a = b.At(k, 10) == tk::kWhite ? a + 1 : 0;
            d = b.At(10, k) == tk::kWhite ? d + 1 : 0;
            across = std::max(across, a);
            down = std::max(down, d);
        }
        return std::pair{across, down};
    };
    const auto [hvAcross, hvDown] = runs(*SpecialHV());
    EXPECT_GE(hvAcross, 12);
    EXPECT_LE(hvDown, 4);
    const auto [unAcross, unDown] = runs(*SpecialUN());
    EXPECT_GE(unDown, 12);
    EXPECT_LE(unAcross, 4);
}

bool Yellow(Rgb c) {
    return c.r > 200 && c.g > 150 && c.b < 110;
}

TEST(Pictures, TheMenuShowsItsThreeLinesInYellowAndTheGamesName) {
    const tk::Image menu = MenuPicture();
    std::set<std::tuple<int, int, int>> colours;
    for (const Rgb c : menu->Pixels())
        colours.insert({c.r, c.g, c.b});
    EXPECT_GT(colours.size(), 200u) << "artwork in its 256 colours, not a flat fill";
    // Each line further right than the one above: where its words lie.
    const struct { int left, top; } lines[] = {{310, 215}, {410, 315}, {510, 415}};
    for (const auto& line : lines) {
        EXPECT_GT(CountIn(*menu, line.left, line.top, 200, 60, Yellow), 800)
            << "line at " << line.left << "," << line.top;
    }
    EXPECT_LT(CountIn(*menu, 40, 40, 120, 120, Yellow), 20) << "no yellow away from the lines";
}

TEST(Pictures, TheSidePanelsWordsLeaveTheNumbersTheirDarkBoxes) {
    const tk::Image panel = SidePanel();
    const auto ink = [](Rgb c) { return c.r > 150 && c.g > 120; };  // the gold of the words
    EXPECT_GT(CountIn(*panel, 0, 0, 70, 35, ink), 150) << "Next piece";
    EXPECT_GT(CountIn(*panel, 0, 105, 70, 22, ink), 150) << "Score";
    EXPECT_GT(CountIn(*panel, 0, 155, 70, 23, ink), 150) << "Level";
    // Point (10, 130, 52, 26) and LevelText (11, 180, 50, 23) draw white on these.
    const auto dark = [](Rgb c) { return c.r < 40 && c.g < 40 && c.b < 60; };
    EXPECT_EQ(CountIn(*panel, 10, 132, 52, 22, dark), 52 * 22);
    EXPECT_EQ(CountIn(*panel, 11, 182, 50, 21, dark), 50 * 21);
    // The preview's blocks (10 x 10 at Left 10 ... 50, Top 50 ... 80) lie in a dark well.
    EXPECT_EQ(CountIn(*panel, 10, 50, 50, 40, dark), 50 * 40);
}

TEST(Pictures, TheHighScorePanelIsGreyMarbleRoundABlackField) {
    const tk::Image panel = HighScoreBackdrop();
    std::set<std::tuple<int, int, int>> colours;
    for (const Rgb c : panel->Pixels()) {
        colours.insert({c.r, c.g, c.b});
        ASSERT_TRUE(c.r == c.g && c.g == c.b) << "greys only";
    }
    EXPECT_GT(colours.size(), 64u) << "marble, not a flat frame";
    // The larger renderings are quantised on their own: their palettes keep to greys too, or
    // the marble is tinted on large screens alone.
    for (int scale = 2; scale <= tk::kLargestArtworkScale; ++scale) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(panel->Paletted(scale));
        int tinted = 0;
        for (const Rgb c : panel->Palette(scale))
            tinted += c.r != c.g || c.g != c.b;
        EXPECT_EQ(tinted, 0);
    }
    EXPECT_EQ(CountIn(*panel, 90, 92, 280, 255, [](Rgb c) { return c == tk::kBlack; }), 280 * 255);
}

// Relative luminance, as contrast ratios are reckoned (sRGB).
double Luminance(Rgb c) {
    const auto linear = [](std::uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// The mean luminance of the rectangle (left, top, width, height).
double MeanLuminance(const tk::Bitmap& b, int left, int top, int width, int height) {
    double sum = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x)
            sum += Luminance(b.At(x, y));
    }
    return sum / (width * height);
}

TEST(Pictures, TheBackdropFramesThePlayfieldAndTheSidePanelAndKeepsItsCloudsOffThem) {
    const tk::Image back = GameBackdrop();
    // Where the game lays them over the backdrop, at every size of the window.
    const struct {
        const char* name;
        int left, top, width, height;
    } panels[] = {{"the side panel", 200, 104, 70, 400}, {"the playfield", 292, 104, 440, 560}};
    const auto cloud = [](Rgb c) { return c.r > 200 && c.g > 215 && c.b > 230; };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.name);
        // No cloud under it or within 16 pixels round it; the frame (the first 6) aside.
        const int l = p.left - 16;
        const int t = p.top - 16;
        const int w = p.width + 32;
        const int h = p.height + 32;
        int white = 0;
        for (int y = t; y < t + h; ++y) {
            for (int x = l; x < l + w; ++x) {
                const bool frame = x >= p.left - 6 && x < p.left + p.width + 6 && y >= p.top - 6 &&
                                   y < p.top + p.height + 6;
                white += !frame && cloud(back->At(x, y));
            }
        }
        EXPECT_EQ(white, 0) << "cloud pixels round it";
        // A frame lit from the top left: lighter than the sky just above, and a shadow below
        // and to the right, darker than the sky beyond.
        const int middle = p.left + p.width / 2;
        EXPECT_GT(MeanLuminance(*back, middle - 10, p.top - 4, 20, 3),
                  1.3 * MeanLuminance(*back, middle - 10, p.top - 30, 20, 3));
        const int below = p.top + p.height;
        EXPECT_LT(MeanLuminance(*back, middle - 10, below + 2, 20, 4),
                  0.8 * MeanLuminance(*back, middle - 10, below + 26, 20, 4));
        const int right = p.left + p.width;
        EXPECT_LT(MeanLuminance(*back, right + 2, p.top + 100, 4, 20),
                  0.8 * MeanLuminance(*back, right + 14, p.top + 100, 4, 20));
    }
}

TEST(Pictures, TheHighScorePanelsExitReadsOverTheMarble) {
    const tk::Image panel = HighScoreBackdrop();
    // "=Exit" right of the Enter key cap: its letters, the brightest hundredth of the pixels,
    // on what lies round them, the median pixel.
    std::vector<double> luminances;
    for (int y = 518; y < 540; ++y) {
        for (int x = 368; x < 418; ++x)
            luminances.push_back(Luminance(panel->At(x, y)));
    }
    std::sort(luminances.begin(), luminances.end());
    const double ink = luminances[luminances.size() * 99 / 100];
    const double ground = luminances[luminances.size() / 2];
    const double contrast = (std::max(ink, ground) + 0.05) / (std::min(ink, ground) + 0.05);
    EXPECT_GE(contrast, 4.5) << "letters " << ink << ", round them " << ground;
}

TEST(Pictures, TheMenuAndTheGameBackdropShareTheirSkySheet) {
    const tk::Image menu = MenuPicture();
    const tk::Image back = GameBackdrop();
    // Along the sheet's top and left edges neither has anything of its own: the clouds lie
    // elsewhere on the backdrop, clear of the playfield and the side panel. Each has
    // a palette of its own, and its dithering spreads what the rest of it leaves over: the same
    // sky in slightly other grains.
    long total = 0;
    int pixels = 0;
    int unlike = 0;
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < (y < 50 ? 1024 : 30); ++x) {
            const int difference = Difference(menu->At(x, y), back->At(x, y));
            total += difference;
            unlike += difference > 12;
            ++pixels;
        }
    }
    EXPECT_LT(static_cast<double>(total) / pixels, 2.0) << "mean difference in a channel";
    EXPECT_LT(unlike, pixels / 100) << "pixels more than a shade apart";
}

TEST(Pictures, TheIconKeepsToTheClassicSixteenColoursWithSeeThroughCorners) {
    const tk::Image icon = WindowIcon();
    ASSERT_EQ(icon->Width(), 32);
    ASSERT_EQ(icon->Height(), 32);
    EXPECT_EQ(icon->KeyColour(), kIconSeeThrough);
    EXPECT_EQ(icon->At(0, 0), kIconSeeThrough);
    const std::set<std::tuple<int, int, int>> classic{
        {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
        {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    std::set<std::tuple<int, int, int>> colours;
    for (const Rgb c : icon->Pixels()) {
        colours.insert({c.r, c.g, c.b});
        ASSERT_TRUE(classic.count({c.r, c.g, c.b}))
            << int{c.r} << "," << int{c.g} << "," << int{c.b};
    }
    EXPECT_GE(colours.size(), 5u);
    EXPECT_NE(icon->At(16, 16), kIconSeeThrough);
}

}  // namespace
}  // namespace plimbo::pictures
