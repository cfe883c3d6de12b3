// Pixels in memory and the ways a frame is made of them: the blend of see-through pixels over
// the screen, copies and stretches at the edges of their boxes, the see-through colour left out.
#include "raster/surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plimbo::raster {
namespace {

std::unique_ptr<Surface> Make(int width, int height, PixelFormat format) {
    std::string failure;
    std::unique_ptr<Surface> made = Surface::Make(width, height, format, failure);
    EXPECT_NE(made, nullptr) << failure;
    return made;
}

// A screen of `width` x `height` with two spare pixels at the end of each row, every pixel
// `colour`: what a copy writes beyond its box, even past a row's end, shows.
struct Screen {
    Screen(int width, int height, std::uint32_t colour)
        : pixels(static_cast<std::size_t>((width + 2) * height), colour),
          frame{pixels.data(), width, height, static_cast<std::ptrdiff_t>(width + 2) * 4} {}

    std::uint32_t At(int x, int y) const { return frame.Row(y)[x] & 0x00FFFFFFu; }

    std::vector<std::uint32_t> pixels;
    Framebuffer frame;
};

std::uint32_t Channel(std::uint32_t pixel, int shift) {
    return pixel >> shift & 0xFF;
}

TEST(SeeThroughPixel, IsEachChannelTimesAlphaToTheNearestLevel) {
    for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
        for (std::uint32_t level = 0; level < 256; ++level) {
            const std::uint32_t p =
                SeeThroughPixel({static_cast<std::uint8_t>(level), 0, 255}, alpha);
            ASSERT_EQ(p >> 24, alpha);
            // Nearest: within half a level of level x alpha / 255 (no product is a half).
            const long error = static_cast<long>(Channel(p, 16) * 255) - level * alpha;
            ASSERT_LE(2 * std::labs(error), 255) << level << " at " << alpha;
            ASSERT_EQ(Channel(p, 0), alpha) << "full blue";
            ASSERT_EQ(Channel(p, 8), 0u);
        }
    }
}

// Each channel of a see-through pixel over the screen's is the pixel's plus the screen's
// times (255 - alpha) / 255, to the nearest level: from a straight colour, within a level of
// the blend's real value.
TEST(Blend, EveryAlphaOverEveryLevelIsTheExactOver) {
    struct Case {
        const char* what;
        tk::Rgb top;
        std::uint32_t alpha;
        std::uint32_t below;  // every channel
        std::uint32_t blended;
    };
    const Case cases[] = {
        {"nothing leaves the screen as it is", {255, 255, 255}, 0, 77, 77},
        {"fully opaque hides it", {10, 10, 10}, 255, 200, 10},
        {"black half over white", {0, 0, 0}, 128, 255, 127},
        {"white half over black", {255, 255, 255}, 128, 0, 128},
        {"grey over a lighter grey", {100, 100, 100}, 51, 200, 180},
        {"a faint white over black", {255, 255, 255}, 1, 0, 1},
        {"the faintest black over white", {0, 0, 0}, 1, 255, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto top = Make(1, 1, PixelFormat::kSeeThrough);
        top->Row(0)[0] = SeeThroughPixel(c.top, c.alpha);
        Screen screen(1, 1, c.below * 0x010101u);
        Copy(*top, {0, 0}, screen.frame, {0, 0, 1, 1});
        EXPECT_EQ(screen.At(0, 0), c.blended * 0x010101u);
    }
    // White over white stays white at every alpha.
    const auto white = Make(256, 1, PixelFormat::kSeeThrough);
    for (std::uint32_t a = 0; a < 256; ++a)
        white->Row(0)[a] = SeeThroughPixel(tk::kWhite, a);
    Screen whiteScreen(256, 1, 0xFFFFFF);
    Copy(*white, {0, 0}, whiteScreen.frame, {0, 0, 256, 1});
    for (int a = 0; a < 256; ++a)
        EXPECT_EQ(whiteScreen.At(a, 0), 0xFFFFFFu) << "alpha " << a;

    // Every alpha (down) over every level (across), in three colours at once: red 255, green
    // 100 and blue 0, over a red, green and blue of their own.
    const auto layer = Make(256, 256, PixelFormat::kSeeThrough);
    Screen screen(256, 256, 0);
    const auto belowOf = [](std::uint32_t level) {
        return std::array<std::uint32_t, 3>{level, 255 - level, level * 37 % 256};
    };
    for (int a = 0; a < 256; ++a) {
        for (int level = 0; level < 256; ++level) {
            layer->Row(a)[level] = SeeThroughPixel({255, 100, 0}, static_cast<std::uint32_t>(a));
            const auto below = belowOf(static_cast<std::uint32_t>(level));
            screen.frame.Row(a)[level] = below[0] << 16 | below[1] << 8 | below[2];
        }
    }
    Copy(*layer, {0, 0}, screen.frame, {0, 0, 256, 256});
    int wrong = 0;
    for (std::uint32_t a = 0; a < 256; ++a) {
        for (std::uint32_t level = 0; level < 256; ++level) {
            const std::uint32_t top = layer->Row(static_cast<int>(a))[level];
            const auto below = belowOf(level);
            const std::uint32_t straight[3] = {255, 100, 0};
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                const std::uint32_t got =
                    Channel(screen.At(static_cast<int>(level), static_cast<int>(a)), shift);
                // Rounded to the nearest: no product of two levels over 255 is a half.
                const std::uint32_t exact =
                    Channel(top, shift) + (2 * below[c] * (255 - a) + 255) / 510;
                const double real = (straight[c] * a + below[c] * (255.0 - a)) / 255;
                const bool right = got == exact && std::abs(got - real) < 1;
                wrong += !right;
                if (!right && wrong <= 5) {
                    ADD_FAILURE() << "channel " << c << " at alpha " << a << " over " << below[c]
                                  << ": " << got << ", not " << exact;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A surface's pixels, each its own: x and y in the colour.
std::unique_ptr<Surface> Numbered(int width, int height, PixelFormat format) {
    auto s = Make(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = 0x400000u | static_cast<std::uint32_t>(x << 8 | y);
            if (format == PixelFormat::kIndexed) {
                const int index = y * width + x;
                s->IndexRow(y)[x] = static_cast<std::uint8_t>(index);
                s->Palette()[static_cast<std::size_t>(index)] = rgb;
            } else {
                s->Row(y)[x] = 0xFF000000u | rgb;
            }
        }
    }
    return s;
}

TEST(Copy, EachFormatCopiesItsBoxToTheEdgesAndNoFurther) {
    struct Case {
        const char* what;
        Point from;
        Box box;
    };
    // A 5 x 4 surface onto a screen of 8 x 6.
    const Case cases[] = {
        {"the top-left corners of both", {0, 0}, {0, 0, 3, 2}},
        {"to the surface's and the screen's right and bottom edges", {2, 2}, {5, 4, 3, 2}},
        {"all of the surface", {0, 0}, {1, 1, 5, 4}},
        {"one pixel", {4, 3}, {7, 5, 1, 1}},
        {"no pixel", {1, 1}, {2, 2, 0, 3}},
    };
    for (const PixelFormat format :
         {PixelFormat::kOpaque, PixelFormat::kIndexed, PixelFormat::kSeeThrough}) {
        SCOPED_TRACE(static_cast<int>(format));
        const auto surface = Numbered(5, 4, format);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Screen screen(8, 6, 0x123456);
            Copy(*surface, c.from, screen.frame, c.box);
            for (int y = 0; y < 6; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const bool inside = x >= c.box.x && x < c.box.x + c.box.w && y >= c.box.y &&
                                        y < c.box.y + c.box.h;
                    const std::uint32_t expected =
                        inside
                            ? 0x400000u | static_cast<std::uint32_t>((c.from.x + x - c.box.x) << 8 |
                                                                     (c.from.y + y - c.box.y))
                            : 0x123456u;
                    ASSERT_EQ(screen.At(x, y), expected) << x << "," << y;
                }
                for (int spare = 8; spare < 10; ++spare)
                    ASSERT_EQ(screen.frame.Row(y)[spare], 0x123456u) << "past the row's end";
            }
        }
    }
}

// See-through surfaces stretch by the nearest pixel to the middle of each of theirs.
TEST(Stretch, ASeeThroughSurfaceTakesTheNearestPixelToEachMiddle) {
    struct Case {
        int width;
        int height;
        int toWidth;
        int toHeight;
        std::vector<int> columns;  // the source column of each column made
        std::vector<int> rows;
    };
    const Case cases[] = {
        {3, 2, 7, 5, {0, 0, 1, 1, 1, 2, 2}, {0, 0, 1, 1, 1}},
        {7, 5, 3, 2, {1, 3, 5}, {1, 3}},
        {4, 4, 4, 4, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {2, 3, 1, 1, {1}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " +
                     std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight));
        const auto surface = Numbered(c.width, c.height, PixelFormat::kSeeThrough);
        std::string failure;
        const auto made = Stretch(*surface, c.toWidth, c.toHeight, failure);
        ASSERT_NE(made, nullptr) << failure;
        ASSERT_EQ(made->Format(), PixelFormat::kSeeThrough);
        ASSERT_EQ(made->Width(), c.toWidth);
        ASSERT_EQ(made->Height(), c.toHeight);
        for (int y = 0; y < c.toHeight; ++y) {
            for (int x = 0; x < c.toWidth; ++x) {
                EXPECT_EQ(made->Row(y)[x], surface->Row(c.rows[static_cast<std::size_t>(
                                               y)])[c.columns[static_cast<std::size_t>(x)]])
                    << x << "," << y;
            }
        }
    }
}

// Opaque and indexed surfaces stretch smoothly, and their edge pixels go on beyond them: a
// picture of two colours keeps them to its edges, neither darkened nor mixed there.
TEST(Stretch, AnOpaqueSurfaceKeepsItsEdgeColoursToItsEdges) {
    constexpr std::uint32_t kLeft = 0xFFC01020u;
    constexpr std::uint32_t kRight = 0xFF30E0F0u;
    for (const PixelFormat format : {PixelFormat::kOpaque, PixelFormat::kIndexed}) {
        for (const auto& [toWidth, toHeight] : {std::pair{10, 7}, {3, 2}, {37, 1}}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + ": " + std::to_string(toWidth) +
                         "x" + std::to_string(toHeight));
            const auto surface = Make(4, 3, format);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 4; ++x) {
                    const bool left = x < 2;
                    if (format == PixelFormat::kIndexed) {
                        surface->IndexRow(y)[x] = left ? 7 : 200;
                    } else {
                        surface->Row(y)[x] = left ? kLeft : kRight;
                    }
                }
            }
            surface->Palette()[7] = kLeft & 0x00FFFFFFu;
            surface->Palette()[200] = kRight & 0x00FFFFFFu;
            std::string failure;
            const auto made = Stretch(*surface, toWidth, toHeight, failure);
            ASSERT_NE(made, nullptr) << failure;
            ASSERT_EQ(made->Format(), PixelFormat::kOpaque);
            for (int y = 0; y < toHeight; ++y) {
                EXPECT_EQ(made->Row(y)[0], kLeft) << "row " << y;
                EXPECT_EQ(made->Row(y)[toWidth - 1], kRight) << "row " << y;
                for (int x = 0; x < toWidth; ++x) {
                    const std::uint32_t p = made->Row(y)[x];
                    EXPECT_EQ(p >> 24, 0xFFu) << "opaque";
                    // Between the two colours, channel by channel.
                    for (const int shift : {0, 8, 16}) {
                        const std::uint32_t left = Channel(kLeft, shift);
                        const std::uint32_t right = Channel(kRight, shift);
                        EXPECT_GE(Channel(p, shift), std::min(left, right));
                        EXPECT_LE(Channel(p, shift), std::max(left, right));
                    }
                }
            }
        }
    }
}

TEST(LeaveOutKey, EveryPixelOfTheBottomLeftColourBecomesTransparent) {
    constexpr std::uint32_t kKey = 0xFF00FF00u;
    constexpr std::uint32_t kOther = 0xFF112233u;
    const auto surface = Make(3, 3, PixelFormat::kOpaque);
    const std::uint32_t pixels[3][3] = {
        {kOther, kKey, 0xFF00FF01u}, {0xFF01FF00u, kKey, kOther}, {kKey, kOther, 0xFF00FE00u}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            surface->Row(y)[x] = pixels[y][x];
    }
    LeaveOutKey(*surface);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Only the key's own colour goes; a colour a level from it in any channel stays.
            EXPECT_EQ(surface->Row(y)[x], pixels[y][x] == kKey ? 0u : pixels[y][x])
                << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace plimbo::raster
