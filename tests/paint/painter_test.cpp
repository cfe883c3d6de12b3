// Drawing the component tree into memory: stacking, clipping to parents, the picture
// looks, text, and the game's own screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "paint/canvas.h"
#include "paint/painter.h"
#include "paint/text_lines.h"
#include "rules/fall.h"
#include "scores/highscores.h"
#include "support/form_fixture.h"
#include "support/resident_memory.h"
#include "support/solid_image.h"
#include "toolkit/png.h"
#include "toolkit/window.h"
#include "ui/pictures.h"

namespace plimbo::paint {
namespace {

using raster::ArtworkSize;
using raster::Scale;
using tk::Rgb;

constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kNavy{0, 0, 128};

// A bitmap of one colour whose bottom-left pixel (the see-through colour) is `key`.
tk::Image Keyed(int width, int height, Rgb fill, Rgb key) {
    std::vector<Rgb> pixels(static_cast<std::size_t>(width * height), fill);
    pixels[static_cast<std::size_t>((height - 1) * width)] = key;
    pixels[0] = key;  // also the top-left pixel
    return std::make_shared<tk::Bitmap>(width, height, std::move(pixels));
}

// Four quadrants: red, green / blue, white.
tk::Image Quadrants() {
    return std::make_shared<tk::Bitmap>(2, 2, std::vector<Rgb>{kRed, kGreen, kBlue, tk::kWhite});
}

class PainterTest : public ::testing::Test {
  protected:
    PainterTest() { window.SetColour(kNavy); }

    Rgb At(int x, int y) {
        canvas.Draw(window);
        return canvas.Pixel(x, y);
    }

    // Counts the pixels of one colour in a rectangle of the last frame.
    int Count(Rgb colour, tk::Rect rect) const {
        int n = 0;
        for (int y = rect.top; y < rect.top + rect.height; ++y) {
            for (int x = rect.left; x < rect.left + rect.width; ++x) {
                if (canvas.Pixel(x, y) == colour) ++n;
            }
        }
        return n;
    }

    tk::Window window{"test", {0, 0, 100, 100}};
    OffscreenCanvas canvas{100, 100};
};

TEST_F(PainterTest, PanelsLieAbovePicturesAndLaterSiblingsAboveEarlierOnes) {
    tk::Panel below(window, "below", {40, 40, 40, 40}, true, kBlue);
    tk::Panel above(window, "above", {60, 60, 30, 30}, true, kGreen);
    tk::Picture picture(window, "picture", {0, 0, 50, 50}, true, {});  // made last
    picture.SetPicture(testing::SolidImage(50, 50, kRed));
    EXPECT_EQ(At(45, 45), kBlue) << "the picture lies below every panel";
    EXPECT_EQ(At(65, 65), kGreen);
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(95, 95), kNavy) << "the window's colour behind everything";
}

TEST_F(PainterTest, ChildrenAreClippedToTheirParents) {
    tk::Panel outer(window, "outer", {10, 10, 50, 50}, true, kBlue);
    tk::Panel inner(outer, "inner", {20, 20, 20, 20}, true, tk::kBlack);
    tk::Picture picture(inner, "picture", {-5, 5, 60, 60}, true, {});
    picture.SetPicture(testing::SolidImage(60, 60, kRed));
    EXPECT_EQ(At(30, 35), kRed) << "at its parent's left edge";
    EXPECT_EQ(At(29, 35), kBlue) << "left of its parent";
    EXPECT_EQ(At(49, 49), kRed);
    EXPECT_EQ(At(50, 49), kBlue) << "right of its parent";
    EXPECT_EQ(At(30, 34), tk::kBlack) << "above its own top";
    inner.SetLeft(40);
    EXPECT_EQ(At(59, 45), kRed);
    EXPECT_EQ(At(60, 45), kNavy) << "the grandparent clips too";
}

TEST_F(PainterTest, HiddenComponentsAndTheirChildrenAreNotDrawn) {
    tk::Panel panel(window, "panel", {0, 0, 50, 50}, false, kBlue);
    tk::Picture picture(panel, "picture", {0, 0, 50, 50}, true, {});
    picture.SetPicture(testing::SolidImage(50, 50, kRed));
    tk::Picture empty(window, "empty", {60, 60, 20, 20}, true, {});  // no bitmap
    EXPECT_EQ(At(10, 10), kNavy);
    EXPECT_EQ(At(70, 70), kNavy);
    panel.Show();
    picture.Hide();
    EXPECT_EQ(At(10, 10), kBlue);
}

TEST_F(PainterTest, APictureShowsItsBitmapAtNaturalSizeUnlessStretched) {
    tk::Picture natural(window, "natural", {0, 0, 40, 40}, true, {});
    natural.SetPicture(testing::SolidImage(20, 10, kRed));
    tk::Picture larger(window, "larger", {50, 0, 10, 10}, true, {});
    larger.SetPicture(testing::SolidImage(30, 30, kGreen));
    tk::Picture stretched(window, "stretched", {50, 50, 40, 40}, true, {.stretched = true});
    stretched.SetPicture(Quadrants());
    canvas.Draw(window);
    EXPECT_EQ(Count(kRed, {0, 0, 40, 40}), 20 * 10) << "nothing where the bitmap does not reach";
    EXPECT_EQ(Count(kGreen, {50, 0, 40, 40}), 10 * 10) << "cut at the component's edge";
    EXPECT_EQ(canvas.Pixel(55, 55), kRed);
    EXPECT_EQ(canvas.Pixel(85, 55), kGreen);
    EXPECT_EQ(canvas.Pixel(55, 85), kBlue);
    EXPECT_EQ(canvas.Pixel(85, 85), tk::kWhite);
    // Blended where the quadrants meet, and covering the whole component.
    EXPECT_EQ(Count(kNavy, {50, 50, 40, 40}), 0);
    EXPECT_EQ(canvas.Pixel(90, 90), kNavy);
    EXPECT_EQ(canvas.Pixel(49, 49), kNavy);
}

TEST_F(PainterTest, ASeeThroughPictureStretchesWithWholePixels) {
    // Blending would mix the see-through pixels into the picture's edges.
    tk::Picture back(window, "back", {0, 0, 100, 100}, true, {});
    back.SetPicture(testing::SolidImage(100, 100, kBlue));
    tk::Picture half(window, "half", {0, 0, 10, 10}, true,
                     {.transparent = true, .stretched = true});
    half.SetPicture(Keyed(20, 20, kRed, kGreen));
    canvas.Draw(window);
    EXPECT_EQ(Count(kRed, {0, 0, 10, 10}) + Count(kBlue, {0, 0, 10, 10}), 100);
    EXPECT_GT(Count(kRed, {0, 0, 10, 10}), 90);
}

TEST_F(PainterTest, TransparentPicturesLeaveOutTheBottomLeftPixelsColour) {
    tk::Picture back(window, "back", {0, 0, 100, 100}, true, {});
    back.SetPicture(testing::SolidImage(100, 100, kBlue));
    const tk::Image tile = Keyed(20, 20, kRed, kGreen);
    tk::Picture keyed(window, "keyed", {10, 10, 20, 20}, true, {.transparent = true});
    keyed.SetPicture(tile);
    tk::Picture opaque(window, "opaque", {50, 10, 20, 20}, true, {});
    opaque.AssignPicture(keyed);  // the same bitmap, drawn both ways
    EXPECT_EQ(At(10, 29), kBlue);
    EXPECT_EQ(canvas.Pixel(10, 10), kBlue) << "every pixel of the key colour";
    EXPECT_EQ(canvas.Pixel(20, 20), kRed);
    EXPECT_EQ(canvas.Pixel(50, 29), kGreen);
    keyed.SetTransparent(false);
    EXPECT_EQ(At(10, 29), kGreen);
    opaque.SetTransparent(true);
    EXPECT_EQ(At(50, 29), kBlue);
}

TEST_F(PainterTest, APictureThatFillsItsParentCoversIt) {
    tk::Panel panel(window, "panel", {20, 20, 30, 30}, true, kBlue);
    tk::Picture fill(panel, "fill", {5, 5, 3, 3}, true, {.fillsParent = true});
    fill.SetPicture(testing::SolidImage(40, 40, kRed));
    canvas.Draw(window);
    EXPECT_EQ(Count(kRed, {0, 0, 100, 100}), 30 * 30);
    EXPECT_EQ(canvas.Pixel(20, 20), kRed);
}

TEST_F(PainterTest, LabelsDrawTheirCaptionAndABackgroundUnlessTransparent) {
    const tk::Font font = tk::Font::Pixels("MS Sans Serif", 16, tk::kWhite, true);
    tk::Label boxed(window, "boxed", {0, 0, 100, 30}, true, "MMM", font, {});
    boxed.SetColour(tk::kBlack);
    tk::Label clear(window, "clear", {0, 40, 100, 30}, true, "MMM", font, {.transparent = true});
    tk::Label sized(window, "sized", {0, 80, 0, 0}, true, "MMM", font,
                    {.transparent = true, .sizesToText = true});
    canvas.Draw(window);
    EXPECT_EQ(canvas.Pixel(99, 29), tk::kBlack) << "the background fills the box";
    EXPECT_GT(Count(tk::kWhite, {0, 0, 100, 30}), 30) << "the text";
    EXPECT_EQ(Count(tk::kBlack, {0, 40, 100, 30}), 0);
    EXPECT_GT(Count(tk::kWhite, {0, 40, 100, 30}), 30);
    EXPECT_GT(Count(tk::kWhite, {0, 80, 100, 20}), 30) << "the box follows the text";
}

TEST_F(PainterTest, ALabelSizedToItsTextAsksForARedrawWhenItMoves) {
    // Its box is unknown to the window until the text is measured here.
    tk::Label popup(window, "popup", {10, 10, 0, 0}, true, "500",
                    tk::Font::Pixels("Comic Sans MS", 27, kGreen, true),
                    {.transparent = true, .sizesToText = true});
    canvas.Draw(window);
    window.Drawn();
    EXPECT_GT(Count(kGreen, {0, 0, 100, 50}), 20);
    popup.SetTop(60);
    EXPECT_TRUE(window.NeedsRedraw());
    canvas.Draw(window);
    EXPECT_EQ(Count(kGreen, {0, 0, 100, 50}), 0);
    EXPECT_GT(Count(kGreen, {0, 50, 100, 50}), 20);
    popup.Hide();
    window.Drawn();
    popup.Show();
    EXPECT_TRUE(window.NeedsRedraw()) << "shown again";
}

TEST_F(PainterTest, CentredTextSitsInTheMiddleOfItsBox) {
    const tk::Font font = tk::Font::Pixels("Comic Sans MS", 16, tk::kWhite, true);
    tk::Label centred(window, "centred", {0, 0, 100, 30}, true, "1", font,
                      {.transparent = true, .centred = true});
    canvas.Draw(window);
    EXPECT_GT(Count(tk::kWhite, {40, 0, 20, 30}), 10);
    EXPECT_EQ(Count(tk::kWhite, {0, 0, 35, 30}), 0);
    EXPECT_EQ(Count(tk::kWhite, {65, 0, 35, 30}), 0);
}

// How much a text's ink changes each column and each row of a canvas from the same canvas
// without it: where the text lies, whatever it lies on.
struct InkProfile {
    std::vector<long> columns, rows;
};
InkProfile InkOf(const OffscreenCanvas& with, const OffscreenCanvas& without, int width,
                 int height) {
    InkProfile ink{std::vector<long>(static_cast<std::size_t>(width)),
                   std::vector<long>(static_cast<std::size_t>(height))};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb a = with.Pixel(x, y);
            const Rgb b = without.Pixel(x, y);
            const long change = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
            ink.columns[static_cast<std::size_t>(x)] += change;
            ink.rows[static_cast<std::size_t>(y)] += change;
        }
    }
    return ink;
}
// The shift, of -3 to 3 pixels, that lays profile `b` best over `a`.
int BestShift(const std::vector<long>& a, const std::vector<long>& b) {
    int best = 0;
    double bestScore = -1;
    for (int shift = -3; shift <= 3; ++shift) {
        double score = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto j = static_cast<long>(i) - shift;
            if (j >= 0 && j < static_cast<long>(b.size()))
                score +=
                    static_cast<double>(a[i]) * static_cast<double>(b[static_cast<std::size_t>(j)]);
        }
        if (score > bestScore) {
            bestScore = score;
            best = shift;
        }
    }
    return best;
}

// Text centred in a box lies half the room its box leaves from the box's edge, the odd pixel
// after it: its ink lies where that of the same text put there by hand does. Labels centre it
// across, buttons across and down, edit boxes down (by the height of their font's lines), after
// their inset of four pixels.
TEST(PainterOfText, CentredTextLeavesTheOddPixelAfterIt) {
    enum class Kind { kLabel, kButton, kEditBox };
    const std::string text = "Ag1";
    for (const Kind kind : {Kind::kLabel, Kind::kButton, Kind::kEditBox}) {
        for (const int extra : {10, 11}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + ", " + std::to_string(extra) +
                         " pixels to spare");
            tk::Font font = tk::Font::Pixels("Comic Sans MS", 16, tk::kWhite, true);
            {
                tk::Window probe("probe", {0, 0, 200, 60});
                if (kind == Kind::kButton) font = tk::Button(probe, "b", {}, true, "").GetFont();
                if (kind == Kind::kEditBox) font = tk::EditBox(probe, "e", {}, true).GetFont();
            }
            FontBook book;
            std::string failure;
            const auto line = RenderLine(*book.Get(font), text, font.colour, failure);
            const auto sample = RenderLine(*book.Get(font), "Ag", font.colour, failure);
            ASSERT_NE(line, nullptr) << failure;
            ASSERT_NE(sample, nullptr) << failure;
            const int width = line->Width() + extra;
            const int height = sample->Height() + extra;
            const tk::Rect bounds{0, 0, width, height};
            // The box centring `shown`, drawn.
            const auto centred = [&](const std::string& shown) {
                tk::Window window("centred", {0, 0, 200, 60});
                window.SetColour(kNavy);
                std::unique_ptr<tk::Component> box;
                if (kind == Kind::kLabel) {
                    box = std::make_unique<tk::Label>(
                        window, "label", bounds, true, shown, font,
                        tk::Label::Look{.transparent = true, .centred = true});
                } else if (kind == Kind::kButton) {
                    box = std::make_unique<tk::Button>(window, "button", bounds, true, shown);
                } else {
                    auto edit = std::make_unique<tk::EditBox>(window, "edit", bounds, true);
                    edit->SetText(shown);
                    box = std::move(edit);
                }
                auto canvas = std::make_unique<OffscreenCanvas>(200, 60);
                canvas->Draw(window);
                return canvas;
            };
            // The same text put by hand where it belongs, on the window's colour.
            const auto byHand = [&](bool shown) {
                tk::Window window("by hand", {0, 0, 200, 60});
                window.SetColour(kNavy);
                const int x = kind == Kind::kEditBox ? 4 : (width - line->Width()) / 2;
                const int y = kind == Kind::kLabel ? 0 : (height - sample->Height()) / 2;
                tk::Label placed(window, "placed", {x, y, line->Width(), sample->Height()}, shown,
                                 text, font, {.transparent = true});
                auto canvas = std::make_unique<OffscreenCanvas>(200, 60);
                canvas->Draw(window);
                return canvas;
            };
            const InkProfile drawn = InkOf(*centred(text), *centred(""), width, height);
            const InkProfile expected = InkOf(*byHand(true), *byHand(false), width, height);
            long ink = 0;
            for (const long column : drawn.columns)
                ink += column;
            EXPECT_GT(ink, 20 * 255) << "the text drawn";
            EXPECT_EQ(BestShift(drawn.columns, expected.columns), 0) << "across";
            EXPECT_EQ(BestShift(drawn.rows, expected.rows), 0) << "down";
        }
    }
}

TEST_F(PainterTest, ListRowsLieItemHeightApart) {
    tk::ListBox list(window, "list", {0, 0, 100, 100}, true, 16,
                     tk::Font::Pixels("Courier", 16, tk::kWhite), 3);
    list.SetColour(tk::kBlack);
    list.SetItem(1, "XXXX");
    canvas.Draw(window);
    const int all = 100 * 100;
    EXPECT_EQ(Count(tk::kBlack, {0, 0, 100, 16}), 100 * 16) << "row 0 is empty";
    EXPECT_LT(Count(tk::kBlack, {0, 16, 100, 16}), 100 * 16 - 40) << "the text in row 1";
    EXPECT_EQ(Count(tk::kBlack, {0, 32, 100, 68}), 100 * 68);
    EXPECT_GT(Count(tk::kBlack, {0, 0, 100, 100}), all / 2);
    EXPECT_EQ(canvas.Pixel(99, 99), tk::kBlack);
}

// The game's own screens at 1x and at 2x: what is on the screen is the artwork rendered at
// that scale, never an enlarged 1x picture.
class PainterOfTheGame : public ::testing::TestWithParam<int> {
  protected:
    PainterOfTheGame() { game.StartUp(); }

    int Scale() const { return GetParam(); }

    // A picture's pixel at (x, y) of its artwork at this scale.
    Rgb Art(const tk::Picture& picture, int x, int y) {
        const tk::Image& image = picture.GetPicture();
        std::vector<Rgb>& pixels = decoded[image.get()];
        if (pixels.empty()) {
            tk::DecodePng(*image->Artwork(Scale()), [&](int, const Rgb* row) {
                pixels.insert(pixels.end(), row, row + image->Width() * Scale());
            });
        }
        return pixels[static_cast<std::size_t>(y * image->Width() * Scale() + x)];
    }

    // Screen pixels of the rectangle (in screen pixels) unlike the background colour.
    int Ink(tk::Rect r, Rgb background) const {
        int n = 0;
        for (int y = r.top; y < r.top + r.height; ++y) {
            for (int x = r.left; x < r.left + r.width; ++x)
                n += canvas.Pixel(x, y) != background;
        }
        return n;
    }

    testing::FormFixture game;
    TMainForm& form = game.form;
    OffscreenCanvas canvas{1024, 768, Scale::Whole(GetParam())};
    std::map<const tk::Bitmap*, std::vector<Rgb>> decoded;
};

INSTANTIATE_TEST_SUITE_P(Scales, PainterOfTheGame, ::testing::Values(1, 2));

TEST_P(PainterOfTheGame, TheMenuCoversTheScreenWithItsArtworkAtThatScale) {
    ASSERT_EQ(form.window.Width(), 1024);
    canvas.Draw(form.window);
    const int s = Scale();
    int wrong = 0;
    int blocks = 0;  // 2 x 2 blocks of screen pixels that are not of one colour
    for (int y = 0; y < 768 * s; ++y) {
        for (int x = 0; x < 1024 * s; ++x) {
            wrong += canvas.Pixel(x, y) != Art(form.Img0, x, y);
            if (x % 2 == 0 && y % 2 == 0 && x + 1 < 1024 * s && y + 1 < 768 * s) {
                const Rgb c = canvas.Pixel(x, y);
                blocks += c != canvas.Pixel(x + 1, y) || c != canvas.Pixel(x, y + 1) ||
                          c != canvas.Pixel(x + 1, y + 1);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // Edges of text and shapes fall inside 2 x 2 blocks: an enlarged picture has none.
    if (s == 2) {
        EXPECT_GT(blocks, 1024 * 768 / 20);
    }
}

TEST_P(PainterOfTheGame, EveryTileShowsThePlayfieldThroughItsCorners) {
    form.PanelIntro.Hide();
    std::vector<const tk::Picture*> store;
    for (const auto& tile : form.b)
        store.push_back(tile.get());
    for (const tk::Picture* p :
         {&form.ImgS, &form.ImgC, &form.ImgB, &form.Imgsmallblock, &form.IMGHV, &form.IMGUN}) {
        store.push_back(p);
    }
    // One of each in every other column of rows 3 and 5, as the game shows them: in
    // transparent cells.
    const auto cellFor = [&](std::size_t k) -> tk::Picture& {
        const int row = 3 + 2 * static_cast<int>(k / 11);
        const int column = 2 * static_cast<int>(k % 11);
        return form.Cell(row * 22 + column + 1);
    };
    for (std::size_t k = 0; k < store.size(); ++k) {
        tk::Picture& cell = cellFor(k);
        cell.SetTransparent(true);
        cell.AssignPicture(*store[k]);
        cell.Show();
    }
    canvas.Draw(form.window);
    const int s = Scale();
    const int side = 20 * s;  // a tile on the screen
    for (std::size_t k = 0; k < store.size(); ++k) {
        SCOPED_TRACE(store[k]->Name());
        const tk::Picture& cell = cellFor(k);
        // In playfield pixels of this scale, and on the screen (the playfield at 292, 104).
        const int px = cell.Left() * s;
        const int py = cell.Top() * s;
        for (const auto& [dx, dy] :
             {std::pair{0, 0}, {side - 1, 0}, {0, side - 1}, {side - 1, side - 1}}) {
            EXPECT_EQ(canvas.Pixel(292 * s + px + dx, 104 * s + py + dy),
                      Art(form.imggameback, px + dx, py + dy))
                << "corner " << dx << "," << dy;
        }
        EXPECT_EQ(canvas.Pixel(292 * s + px + side / 2, 104 * s + py + side / 2 + s),
                  Art(*store[k], side / 2, side / 2 + s));
    }
}

TEST_P(PainterOfTheGame, TheHighScoreRowsFitTheListAsDesigned) {
    form.HighPanel.Show();
    // Rows as the table makes them, with a short name: the name starts at the fifteenth
    // character.
    form.HighList.SetItem(0, "12 L   1250 P ABC");
    form.HighList.SetItem(1, "12 L  56789 P ABC");
    canvas.Draw(form.window);
    const int s = Scale();
    // HighList lies at 16, 2 in Panel22 (128, 112) in HighPanel (292, 104): 436, 218, 169 wide.
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const tk::Rect band{436 * s, (218 + 16 * row) * s, 169 * s, 16 * s};
        const tk::Rect last{(436 + 169 - 3) * s, band.top, 3 * s, band.height};
        const tk::Rect name{(436 + 169 - 20) * s, band.top, 17 * s, band.height};
        EXPECT_EQ(Ink(last, tk::kBlack), 0) << "the row reaches the list's right edge";
        EXPECT_GT(Ink(name, tk::kBlack), 10 * s * s) << "the name's last letters";
    }
}

TEST_P(PainterOfTheGame, LargePicturesStayWithinTheirBudgetAcrossScreens) {
    canvas.Draw(form.window);  // the menu
    const std::size_t menuOnly = canvas.LargePictureBytes();
    form.PanelIntro.Hide();
    canvas.Draw(form.window);  // the game screen
    EXPECT_EQ(canvas.Pixel(50 * Scale(), 50 * Scale()),
              Art(form.Imageback, 50 * Scale(), 50 * Scale()));
    form.PanelIntro.Show();
    canvas.Draw(form.window);  // the menu again
    const std::size_t s = static_cast<std::size_t>(Scale());
    // Bytes of one screen-sized picture: the large pictures are held at one byte a pixel.
    const std::size_t backdrop = 1024 * 768 * s * s;
    EXPECT_EQ(menuOnly, backdrop);
    // The menu picture and the game's backdrop are never kept together: two screens' worth
    // hold the one on view with the playfield and the high-score panel.
    EXPECT_LT(canvas.LargePictureBytes(), 2 * backdrop);
    EXPECT_EQ(canvas.Pixel(512 * Scale(), 700 * Scale()),
              Art(form.Img0, 512 * Scale(), 700 * Scale()));
}

TEST_P(PainterOfTheGame, TheMenuPictureDecodedAheadIsDrawnAsAnyOther) {
    const int s = Scale();
    {
        // Let go before it is drawn: the decoding is waited for.
        OffscreenCanvas unused(1024, 768, Scale::Whole(s));
        unused.StartDecoding(form.Img0.GetPicture());
        OffscreenCanvas unusedFile(1024, 768, Scale::Whole(s));
        unusedFile.DecodeBeforeWindow(*form.Img0.GetPicture());
    }
    OffscreenCanvas plain(1024, 768, Scale::Whole(s));
    plain.Draw(form.window);
    const auto differing = [&](const OffscreenCanvas& ahead) {
        int n = 0;
        for (int y = 0; y < 768 * s; ++y) {
            for (int x = 0; x < 1024 * s; ++x)
                n += ahead.Pixel(x, y) != plain.Pixel(x, y);
        }
        return n;
    };
    // As the game does before its window exists: from the picture's file alone.
    OffscreenCanvas fromFile(1024, 768, Scale::Whole(s));
    fromFile.DecodeBeforeWindow(tk::Bitmap(*form.Img0.GetPicture()->Artwork(1),
                                           *form.Img0.GetPicture()->Artwork(2),
                                           *form.Img0.GetPicture()->Artwork(3)));
    fromFile.Draw(form.window);
    EXPECT_EQ(differing(fromFile), 0);
    EXPECT_EQ(fromFile.LargePictureBytes(), plain.LargePictureBytes()) << "decoded once";
    canvas.StartDecoding(form.Img0.GetPicture());
    canvas.Draw(form.window);
    EXPECT_EQ(differing(canvas), 0);
    EXPECT_EQ(canvas.LargePictureBytes(), plain.LargePictureBytes());
    // Once drawn, it is kept and let go as any other large picture.
    form.PanelIntro.Hide();
    canvas.Draw(form.window);
    form.PanelIntro.Show();
    canvas.Draw(form.window);
    EXPECT_EQ(canvas.Pixel(512 * s, 700 * s), Art(form.Img0, 512 * s, 700 * s));
}

TEST(PictureDecode, ADamagedFileGivesNoPictureAndSaysWhy) {
    // A copy: the bytes are the program's, the picture that names them goes at once.
    const tk::PictureFile menu = *pictures::MenuPicture()->Artwork(1);
    // Cut off half way: the header reads, the pixels do not, as it stands or reduced (from
    // the 2x rendering, decoded on a thread of its own).
    const tk::PictureFile two = *pictures::MenuPicture()->Artwork(2);
    const tk::Bitmap cut({menu.data, menu.size / 2}, {});
    const tk::Bitmap cutTwo(menu, {two.data, two.size / 2});
    for (const auto& [bitmap, s] : {std::pair{&cut, Scale()},
                                    {&cut, Scale::Twentieths(28)},
                                    {&cutTwo, Scale::Twentieths(28)}}) {
        SCOPED_TRACE(s.Factor());
        PictureDecode decode(*bitmap, ArtworkSize::Natural(*bitmap, s));
        std::string why;
        EXPECT_EQ(decode.Take(why), nullptr);
        EXPECT_NE(why.find("built-in picture"), std::string::npos) << why;
    }
}

TEST_F(PainterTest, APictureGivenAnotherBitmapOrMovedIsDrawnAgainWhereItWasAndIs) {
    tk::Picture picture(window, "picture", {10, 10, 20, 20}, true, {});
    picture.SetPicture(testing::SolidImage(20, 20, kRed));
    EXPECT_EQ(At(15, 15), kRed);
    picture.SetPicture(testing::SolidImage(20, 20, kGreen));  // the same size in the same place
    EXPECT_EQ(At(15, 15), kGreen);
    picture.SetLeft(50);
    EXPECT_EQ(At(15, 15), kNavy) << "where it was";
    EXPECT_EQ(canvas.Pixel(55, 15), kGreen);
    canvas.RedrawAll();
    EXPECT_EQ(At(55, 15), kGreen);
    const std::vector<tk::Rect> all{{0, 0, 100, 100}};
    EXPECT_EQ(canvas.Changed(), all);
}

TEST_F(PainterTest, AStretchedPictureDrawnAgainInPartLooksAsDrawnWhole) {
    // Odd sizes, so that the source pixels fall unevenly on the screen.
    std::vector<Rgb> pixels;
    for (int k = 0; k < 7 * 5; ++k)
        pixels.push_back({static_cast<std::uint8_t>(k * 37), static_cast<std::uint8_t>(k * 91),
                          static_cast<std::uint8_t>(255 - k * 13)});
    tk::Picture stretched(window, "stretched", {3, 5, 83, 71}, true, {.stretched = true});
    stretched.SetPicture(std::make_shared<tk::Bitmap>(7, 5, std::move(pixels)));
    tk::Panel over(window, "over", {41, 37, 13, 11}, true, kGreen);
    canvas.Draw(window);
    for (const bool shown : {false, true, false}) {
        over.SetVisible(shown);
        canvas.Draw(window);
        OffscreenCanvas whole(100, 100);
        whole.Draw(window);
        int differing = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x)
                differing += canvas.Pixel(x, y) != whole.Pixel(x, y);
        }
        EXPECT_EQ(differing, 0) << (shown ? "the panel shown" : "the panel hidden");
    }
}

// Text is drawn as far as its box shows it: a row or a name of any length costs no more than
// a box full of it.
constexpr std::size_t kTextBound = std::size_t{16} << 20;  // the cache's bytes, and one frame
constexpr std::size_t kMemoryBound = std::size_t{100} << 20;

TEST(PainterOfLongText, ARowOfTenMegabytesShowsAsFarAsTheListReachesAndCostsLittle) {
    testing::FormFixture game;
    game.StartUp();
    game.form.HighList.SetItem(0, std::string(10'000'000, 'W'));
    game.form.HighList.SetItem(1, "12 L   1250 P " + std::string(10'000'000, '\xe6'));
    game.form.ImageHighClick();
    OffscreenCanvas canvas(1024, 768);
    for (int frame = 0; frame < 20; ++frame) {
        canvas.Draw(game.form.window);
        game.Wait(200);  // the walking marker redraws the panel
    }
    // The list lies at (292 + 128 + 16, 104 + 112 + 2), 169 pixels wide; row 1 is W's.
    const auto drawn = [&](int x) {
        for (int y = 218; y < 218 + 16; ++y) {
            if (canvas.Pixel(x, y) != tk::kBlack) return true;
        }
        return false;
    };
    int columns = 0;
    for (int x = 436; x < 436 + 169; ++x)
        columns += drawn(x) ? 1 : 0;
    EXPECT_GT(columns, 150) << "the row is drawn right across the list";
    for (int x = 436 + 169; x < 436 + 200; ++x)
        EXPECT_FALSE(drawn(x)) << "and not past it, at x = " << x;
    EXPECT_LT(canvas.TextCacheBytes(), std::size_t{1} << 20);
    if (testing::kResidentMemoryIsTheGames) {
        EXPECT_LT(testing::PeakResidentBytes(), kMemoryBound);
    }
}

TEST(PainterOfLongText, TypingANameOfTwentyThousandCharactersShowsItsEndAndCostsLittle) {
    testing::FormFixture game;
    game.StartUp();
    game.form.ImageStartClick();
    SetScore(game.form.Playfield(), 100);
    GameOver(game.form.Playfield());
    ASSERT_EQ(game.form.ScreenState(), TScreenState::NameEntry);
    OffscreenCanvas canvas(1024, 768);
    // Pixels of the name box's pale text (132 x 21 at 292 + 151, 104 + 277, a dark well) from
    // x = left + `from`.
    const auto ink = [&](int from, int to) {
        int n = 0;
        for (int x = 292 + 151 + from; x < 292 + 151 + to; ++x) {
            for (int y = 104 + 277 + 3; y < 104 + 277 + 18; ++y) {
                const tk::Rgb p = canvas.Pixel(x, y);
                n += p.r > 100 || p.g > 100 ? 1 : 0;
            }
        }
        return n;
    };
    std::size_t mostCached = 0;
    std::size_t lastCached = 0;
    for (int typed = 0; typed < 20000; ++typed) {
        // 3990 M's, then dots: the box must show the dots at its end.
        game.form.window.TypeText(typed < 3990 ? "M" : ".");
        if (typed % 50 == 0 || typed == 3001) {
            canvas.Draw(game.form.window);
            mostCached = std::max(mostCached, canvas.TextCacheBytes());
            // One more character drawn costs a box of text, not a line of thousands.
            if (typed == 3001) {
                EXPECT_GE(canvas.TextCacheBytes(), lastCached);
                EXPECT_LE(canvas.TextCacheBytes(), lastCached + (std::size_t{256} << 10));
            }
            lastCached = canvas.TextCacheBytes();
        }
    }
    canvas.Draw(game.form.window);
    EXPECT_EQ(game.form.Hightext.Text().size(), kLongestName);
    EXPECT_LT(mostCached, kTextBound);
    if (testing::kResidentMemoryIsTheGames) {
        EXPECT_LT(testing::PeakResidentBytes(), kMemoryBound);
    }
    const int ms = ink(4, 40);  // as wide a stretch as the one of dots below
    EXPECT_GT(ms, 60) << "M's at the left of the box";
    EXPECT_LT(ink(92, 128) * 3, ms) << "the dots at the end of the name";
    // (The focus's ring lies in the next column.)
    EXPECT_GT(ink(128, 130), 10) << "the caret after them, at the box's right edge";
}

}  // namespace
}  // namespace plimbo::paint

namespace plimbo::paint {
namespace {

// The scales of screens between whole numbers: 1.40 (1920 x 1080), 1.85 (2560 x 1440) and
// 2.80 (3840 x 2160), with 1 and 2 beside them.
const Scale kScales[] = {Scale(), Scale::Twentieths(28), Scale::Twentieths(37), Scale::Whole(2),
                         Scale::Twentieths(56)};

// The tiles are drawn by their coverage at every scale: over black, the pixels the tile leaves
// bare stay black, its rounded corners are smooth, and no edge pixel is lighter than the
// tile's own outline (a see-through colour mixed into an edge would show as a pale fringe).
TEST(PainterOfTiles, EdgesAreSmoothAndNeverShowTheSeeThroughColour) {
    const std::vector<std::pair<std::string, tk::Image>> tiles = [] {
        std::vector<std::pair<std::string, tk::Image>> list{
            {"ImgC", pictures::SpecialC()},
            {"ImgB", pictures::SpecialB()},
            {"IMGHV", pictures::SpecialHV()},
            {"IMGUN", pictures::SpecialUN()},
            {"Imgsmallblock", pictures::SmallBlock()}};
        // Named from a table: GCC 12 at -O3 warns of a bogus overlap in any string built here.
        constexpr const char* kBlocks[] = {"b1", "b2", "b3", "b4",  "b5", "b6",
                                           "b7", "b8", "b9", "b10", "b11"};
        for (int kind = 1; kind < 12; ++kind)
            list.emplace_back(kBlocks[kind - 1], pictures::BlockTile(kind));
        return list;
    }();
    for (const Scale s : kScales) {
        SCOPED_TRACE(s.Factor());
        tk::Window window("test", {0, 0, 400, 40});
        window.SetColour(tk::kBlack);
        std::vector<std::unique_ptr<tk::Picture>> cells;
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            cells.push_back(std::make_unique<tk::Picture>(
                window, tiles[k].first, tk::Rect{10 + 22 * static_cast<int>(k), 10, 20, 20}, true,
                tk::Picture::Look{.transparent = true}));
            cells.back()->SetPicture(tiles[k].second);
        }
        OffscreenCanvas canvas(400, 40, s);
        canvas.Draw(window);
        for (std::size_t k = 0; k < tiles.size(); ++k) {
            SCOPED_TRACE(tiles[k].first);
            const int left = s.ToScreen(cells[k]->Left());
            const int top = s.ToScreen(cells[k]->Top());
            const int side = s.ToScreen(cells[k]->Left() + 20) - left;
            ASSERT_EQ(side, s.Steps()) << "a cell is 20 s pixels";
            // The outline as the middle of the tile's top edge shows it, fully covered.
            const Rgb outline = canvas.Pixel(left + side / 2, top);
            int partial = 0;
            for (int d = 0; d < side; ++d) {
                for (const auto& [x, y] : {std::pair{left + d, top},
                                           {left + d, top + side - 1},
                                           {left, top + d},
                                           {left + side - 1, top + d}}) {
                    const Rgb p = canvas.Pixel(x, y);
                    EXPECT_LE(p.r, outline.r + 8) << x - left << "," << y - top;
                    EXPECT_LE(p.g, outline.g + 8) << x - left << "," << y - top;
                    EXPECT_LE(p.b, outline.b + 8) << x - left << "," << y - top;
                    partial += p != outline && p != tk::kBlack;
                }
            }
            for (const auto& [x, y] : {std::pair{left, top},
                                       {left + side - 1, top},
                                       {left, top + side - 1},
                                       {left + side - 1, top + side - 1}}) {
                EXPECT_EQ(canvas.Pixel(x, y), tk::kBlack) << "a corner";
            }
            EXPECT_GE(partial, 8) << "smooth corners: edge pixels partly covered";
        }
    }
}

// A row longer than the list is cut after the last character it shows whole: drawn in a
// list wide enough for all of it, the same row has a gap, between two characters, where the
// shorter list's row ends.
TEST(PainterOfLists, ARowIsCutOnAWholeCharacterAtEveryScale) {
    const std::string row = "12 L   1000 P ABCDEFGHIJ";
    const tk::Font font = tk::Font::Pixels("Courier", 16, tk::kGrey);
    for (const Scale s : kScales) {
        SCOPED_TRACE(s.Factor());
        const auto draw = [&](int width) {
            tk::Window window("test", {0, 0, 400, 40});
            window.SetColour(tk::kBlack);
            tk::ListBox list(window, "list", {16, 2, width, 20}, true, 16, font, 1);
            list.SetColour(tk::kBlack);
            list.SetItem(0, row);
            auto canvas = std::make_unique<OffscreenCanvas>(400, 40, s);
            canvas->Draw(window);
            return canvas;
        };
        const auto cut = draw(169);
        const auto whole = draw(380);
        const auto inked = [&](const OffscreenCanvas& c, int x) {
            for (int y = s.ToScreen(2); y < s.ToScreen(18); ++y) {
                if (c.Pixel(x, y) != tk::kBlack) return true;
            }
            return false;
        };
        const int edge = s.ToScreen(16 + 169);
        int last = -1;  // the cut row's last column with ink
        for (int x = 0; x < s.ToScreen(400); ++x) {
            if (inked(*cut, x)) last = x;
        }
        ASSERT_GT(last, s.ToScreen(16 + 150)) << "most of the list is used";
        ASSERT_LT(last, edge);
        for (int x = 0; x <= last; ++x)
            ASSERT_EQ(inked(*cut, x), inked(*whole, x)) << "the same row, column " << x;
        // Right after the cut row's last ink, the whole row has a column of none: the cut
        // fell between two characters.
        EXPECT_FALSE(inked(*whole, last + 1)) << "the row was cut through a glyph";
        // And the next character would not have fitted.
        int next = last + 1;
        while (next < s.ToScreen(400) && !inked(*whole, next))
            ++next;
        int end = next;
        while (end < s.ToScreen(400) && inked(*whole, end))
            ++end;
        EXPECT_GT(end, edge) << "a character that fits was left out";
    }
}

// The score pop-up's digits carry a dark outline round them, beyond the label's own box but
// within the playfield, so that they read over the pale tiles.
TEST(PainterOfLabels, AnOutlinedLabelIsRingedDarkWithinItsParent) {
    for (const Scale s : {Scale(), Scale::Twentieths(28)}) {
        SCOPED_TRACE(s.Factor());
        tk::Window window("test", {0, 0, 200, 100});
        window.SetColour(tk::kWhite);
        tk::Panel field(window, "field", {20, 20, 160, 60}, true, tk::kWhite);
        tk::Label popup(field, "popup", {40, 10, 0, 0}, true, "500",
                        tk::Font::Pixels("Comic Sans MS", 27, tk::kAqua, true),
                        {.transparent = true, .sizesToText = true, .outlined = true});
        OffscreenCanvas canvas(200, 100, s);
        canvas.Draw(window);
        int aqua = 0;
        int dark = 0;
        for (int y = 0; y < s.ToScreen(100); ++y) {
            for (int x = 0; x < s.ToScreen(200); ++x) {
                const Rgb p = canvas.Pixel(x, y);
                aqua += p == tk::kAqua;
                dark += p.r < 60 && p.g < 80 && p.b < 110;
            }
        }
        EXPECT_GT(aqua, 40 * s.Steps() * s.Steps() / 400) << "the digits in their colour";
        EXPECT_GT(dark, aqua / 2) << "ringed dark";
        // Moved to the field's left edge, the ring is cut there as the digits are.
        popup.SetLeft(-2);
        canvas.Draw(window);
        for (int y = 0; y < s.ToScreen(100); ++y) {
            EXPECT_EQ(canvas.Pixel(s.ToScreen(20) - 1, y), tk::kWhite) << y;
        }
    }
}

// At a scale between whole numbers, the game's screens are its pictures at that scale, where
// the design puts them: the screen averaged back to window pixels is the 1x rendering.
// The screen changes size under the game: the scale is chosen again as at the start, and the
// frames after it are those of a painter made at that scale, pixel for pixel, whatever was
// made at the scale before (the menu's pictures, the game's tiles, the texts).
TEST(PainterOfAChangingScreen, DrawsAsAPainterMadeForTheNewScreen) {
    testing::FormFixture game(1024, 768);
    game.StartUp();
    TMainForm& form = game.form;
    OffscreenCanvas canvas(1024, 768, Scale::Whole(2));
    const auto differing = [&](Scale scale) {
        OffscreenCanvas fresh(1024, 768, scale);
        fresh.Draw(form.window);
        int n = 0;
        for (int y = 0; y < scale.ToScreen(768); ++y) {
            for (int x = 0; x < scale.ToScreen(1024); ++x)
                n += canvas.Pixel(x, y) != fresh.Pixel(x, y);
        }
        return n;
    };
    canvas.Draw(form.window);
    form.window.KeyDown(112, true);  // F1: a game
    game.Wait(1500);
    canvas.Draw(form.window);
    const struct {
        int width, height;
        Scale scale;
    } screens[] = {
        {1024, 768, Scale::Whole(1)}, {2048, 1536, Scale::Whole(2)}, {1024, 768, Scale::Whole(1)}};
    for (const auto& screen : screens) {
        SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
        EXPECT_EQ(canvas.FitScreen(screen.width, screen.height), (raster::Point{1024, 768}));
        canvas.Draw(form.window);
        EXPECT_EQ(differing(screen.scale), 0) << "the game screen";
        form.window.KeyDown(113, true);  // F2: nothing in a game; a frame later, the same
        game.Wait(700);
        canvas.Draw(form.window);
        EXPECT_EQ(differing(screen.scale), 0) << "the game screen, later";
    }
    // The start-up rule's sizes, in the window's own pixels.
    EXPECT_EQ(canvas.FitScreen(1920, 1080), (raster::Point{1372, 772}));
    EXPECT_EQ(canvas.FitScreen(800, 600), (raster::Point{800, 600}));
}

class PainterBetweenScales : public ::testing::TestWithParam<int> {
  protected:
    PainterBetweenScales() { game.StartUp(); }
    Scale S() const { return Scale::Twentieths(GetParam()); }

    // The canvas averaged over each window pixel's screen pixels, against the 1x pixels of a
    // picture at (left, top): the root of the mean square difference, as a share of 255.
    // Within `part` of the picture (its own pixels; all of it when empty).
    double Rmse(const tk::Bitmap& picture, int left, int top, tk::Rect part = {}) const {
        const Scale s = S();
        if (part.Empty()) part = {0, 0, picture.Width(), picture.Height()};
        double sum = 0;
        for (int y = part.top; y < part.top + part.height; ++y) {
            for (int x = part.left; x < part.left + part.width; ++x) {
                double mean[3] = {0, 0, 0};
                int n = 0;
                for (int sy = s.ToScreen(top + y); sy < s.ToScreen(top + y + 1); ++sy) {
                    for (int sx = s.ToScreen(left + x); sx < s.ToScreen(left + x + 1); ++sx) {
                        const Rgb p = canvas.Pixel(sx, sy);
                        mean[0] += p.r;
                        mean[1] += p.g;
                        mean[2] += p.b;
                        ++n;
                    }
                }
                const Rgb q = picture.At(x, y);
                for (int c = 0; c < 3; ++c) {
                    const double d = mean[c] / n - (c == 0 ? q.r : c == 1 ? q.g : q.b);
                    sum += d * d;
                }
            }
        }
        return std::sqrt(sum / (3.0 * part.width * part.height)) / 255;
    }

    // A picture's 2x rendering averaged back to its own size: the same detail as the screen
    // has at these scales (the 1x rendering draws small text otherwise).
    static tk::Bitmap Averaged2x(const tk::Bitmap& picture) {
        const int w = picture.Width();
        std::vector<Rgb> two;
        tk::DecodePng(*picture.Artwork(2),
                      [&](int, const Rgb* row) { two.insert(two.end(), row, row + 2 * w); });
        std::vector<Rgb> one;
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < w; ++x) {
                int sum[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k) {
                    const Rgb c =
                        two[static_cast<std::size_t>((2 * y + k / 2) * 2 * w + 2 * x + k % 2)];
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                }
                one.push_back({static_cast<std::uint8_t>(sum[0] / 4),
                               static_cast<std::uint8_t>(sum[1] / 4),
                               static_cast<std::uint8_t>(sum[2] / 4)});
            }
        }
        return tk::Bitmap(w, picture.Height(), std::move(one));
    }

    testing::FormFixture game;
    TMainForm& form = game.form;
    OffscreenCanvas canvas{1024, 768, S()};
};

INSTANTIATE_TEST_SUITE_P(Scales, PainterBetweenScales, ::testing::Values(28, 37, 56));

TEST_P(PainterBetweenScales, TheMenuAndTheGameScreenAreTheirPicturesWhereTheDesignPutsThem) {
    canvas.Draw(form.window);
    EXPECT_LT(Rmse(*form.Img0.GetPicture(), 0, 0), 0.03) << "the menu";
    form.PanelIntro.Hide();
    canvas.Draw(form.window);
    // Right of the playfield; the side panel's legend, below its texts. The legend's small
    // letters differ in their edges, a fraction of a pixel away: the same picture a window
    // pixel off differs by 0.11 or more.
    EXPECT_LT(Rmse(*form.Imageback.GetPicture(), 0, 0, {740, 0, 284, 768}), 0.03)
        << "the backdrop round the game";
    EXPECT_LT(Rmse(*form.imggameback.GetPicture(), 292, 104), 0.03) << "the playfield";
    EXPECT_LT(Rmse(Averaged2x(*form.Imagescore.GetPicture()), 200, 104, {0, 220, 70, 180}), 0.07)
        << "the side panel's legend";
}

// Beyond 3 (a screen of 5120 x 2880 takes 3.75) there is no larger rendering: the 3x one is
// enlarged, the one case where a picture is drawn larger than it was rendered.
TEST(PainterBeyondTheRenderings, TheLargestRenderingIsEnlarged) {
    testing::FormFixture game;
    game.StartUp();
    const Scale s = Scale::Twentieths(75);
    OffscreenCanvas canvas(1024, 768, s);
    canvas.Draw(game.form.window);
    // A band through the three lines, averaged back to window pixels, against the 1x picture.
    const tk::Bitmap& menu = *game.form.Img0.GetPicture();
    double sum = 0;
    int n = 0;
    for (int y = 200; y < 480; y += 3) {
        for (int x = 300; x < 760; x += 3) {
            double mean[3] = {0, 0, 0};
            int k = 0;
            for (int sy = s.ToScreen(y); sy < s.ToScreen(y + 1); ++sy) {
                for (int sx = s.ToScreen(x); sx < s.ToScreen(x + 1); ++sx, ++k) {
                    const Rgb p = canvas.Pixel(sx, sy);
                    mean[0] += p.r;
                    mean[1] += p.g;
                    mean[2] += p.b;
                }
            }
            const Rgb q = menu.At(x, y);
            const double d[3] = {mean[0] / k - q.r, mean[1] / k - q.g, mean[2] / k - q.b};
            sum += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
            n += 3;
        }
    }
    EXPECT_LT(std::sqrt(sum / n) / 255, 0.04);
}

TEST_P(PainterBetweenScales, CellsLie20sApartAndShowThePlayfieldThroughTheirCorners) {
    form.PanelIntro.Hide();
    canvas.Draw(form.window);
    OffscreenCanvas empty(1024, 768, S());
    empty.Draw(form.window);
    // b2 in every other column of row 14.
    for (int column = 0; column < 22; column += 2) {
        tk::Picture& cell = form.Cell(14 * 22 + column + 1);
        cell.SetTransparent(true);
        cell.AssignPicture(*form.b[2]);
        cell.Show();
    }
    canvas.Draw(form.window);
    const Scale s = S();
    const int top = s.ToScreen(104 + 14 * 20);
    for (int column = 0; column < 22; column += 2) {
        SCOPED_TRACE(column);
        const int left = s.ToScreen(292) + column * s.Steps();
        EXPECT_EQ(left, s.ToScreen(292 + 20 * column));
        for (const auto& [x, y] : {std::pair{left, top},
                                   {left + s.Steps() - 1, top},
                                   {left, top + s.Steps() - 1},
                                   {left + s.Steps() - 1, top + s.Steps() - 1}}) {
            EXPECT_EQ(canvas.Pixel(x, y), empty.Pixel(x, y)) << "a corner";
        }
        // The tile covers the cell up to its edges in the middle of each side...
        EXPECT_NE(canvas.Pixel(left, top + s.Steps() / 2), empty.Pixel(left, top + s.Steps() / 2));
        EXPECT_NE(canvas.Pixel(left + s.Steps() - 1, top + s.Steps() / 2),
                  empty.Pixel(left + s.Steps() - 1, top + s.Steps() / 2));
        // ... and not beyond: the next column is the playfield's.
        EXPECT_EQ(canvas.Pixel(left + s.Steps(), top + s.Steps() / 2),
                  empty.Pixel(left + s.Steps(), top + s.Steps() / 2));
    }
}

// The game's screens at every scale, whole or not.
class PainterAtEveryScale : public ::testing::TestWithParam<int> {
  protected:
    PainterAtEveryScale() { game.StartUp(); }
    Scale S() const { return Scale::Twentieths(GetParam()); }

    testing::FormFixture game;
    TMainForm& form = game.form;
    OffscreenCanvas canvas{1024, 768, S()};
};

INSTANTIATE_TEST_SUITE_P(Scales, PainterAtEveryScale, ::testing::Values(20, 28, 37, 40, 56));

TEST_P(PainterAtEveryScale, TextIsDrawnAtTheScaleOfItsPixelHeight) {
    form.PanelIntro.Hide();
    form.Point.SetCaption("88888");
    canvas.Draw(form.window);
    const Scale s = S();
    // Rows of the Point box (10, 130, 52, 26 in the side panel at 200, 104) with the white
    // text in them, on its dark box.
    int top = -1;
    int bottom = -1;
    for (int y = s.ToScreen(104 + 130); y < s.ToScreen(104 + 156); ++y) {
        for (int x = s.ToScreen(200 + 10); x < s.ToScreen(200 + 62); ++x) {
            if (canvas.Pixel(x, y).r > 100) {
                if (top < 0) top = y;
                bottom = y;
            }
        }
    }
    ASSERT_GE(top, 0) << "no score drawn";
    // Comic Neue's digits are about seven tenths of the 16-pixel height.
    EXPECT_NEAR(bottom - top + 1, 11 * s.Factor(), 1.0 + s.Factor() / 2);
}

// Each frame is drawn only where it differs from the last: after every step of a game the
// canvas must look as a frame drawn whole on a fresh one.
TEST_P(PainterAtEveryScale, FramesDrawnWhereTheyChangedLookAsFramesDrawnWhole) {
    const Scale s = S();
    const auto differing = [&] {
        OffscreenCanvas whole(1024, 768, s);
        whole.Draw(form.window);
        int n = 0;
        for (int y = 0; y < s.ToScreen(768); ++y) {
            for (int x = 0; x < s.ToScreen(1024); ++x)
                n += canvas.Pixel(x, y) != whole.Pixel(x, y);
        }
        return n;
    };
    const auto press = [&](int key) { form.window.KeyDown(key, true); };
    canvas.Draw(form.window);
    press(113);  // F2: the high-score table over the menu
    canvas.Draw(form.window);
    // Only the panel (292, 104, 440 x 560) is drawn again, the menu around it stays as it is.
    const std::vector<tk::Rect> panel{{s.ToScreen(292), s.ToScreen(104),
                                       s.ToScreen(292 + 440) - s.ToScreen(292),
                                       s.ToScreen(104 + 560) - s.ToScreen(104)}};
    EXPECT_EQ(canvas.Changed(), panel);
    EXPECT_EQ(differing(), 0) << "the table shown";
    press(13);  // Enter: put away
    canvas.Draw(form.window);
    EXPECT_EQ(canvas.Changed(), panel);
    EXPECT_EQ(differing(), 0) << "the menu again";
    press(112);  // F1: a game
    for (int step = 0; step < 6; ++step) {
        game.Wait(700);
        if (step % 2 == 1) press(39);  // a step to the right
        if (step == 3) press(40);      // a fast drop
        canvas.Draw(form.window);
        EXPECT_EQ(differing(), 0) << "in the game, step " << step;
    }
    press(27);  // Esc: the menu
    canvas.Draw(form.window);
    EXPECT_EQ(differing(), 0) << "the menu after the game";
    canvas.Draw(form.window);
    EXPECT_TRUE(canvas.Changed().empty()) << "an unchanged frame draws nothing";
}

}  // namespace
}  // namespace plimbo::paint
