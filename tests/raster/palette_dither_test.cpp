// Colours brought back to a picture's palette: the palette's own colours stay as they are,
// others go to the nearest, and a colour between two shades is spread over both in the 8 x 8
// pattern, the same wherever the row and column fall.
#include "raster/palette_dither.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plimbo::raster {
namespace {

std::uint32_t Pixel(tk::Rgb c) {
    return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// The indices of a flat picture of `colour`, `width` x `height`, its rows dithered from `top`.
std::vector<std::vector<std::uint8_t>> Flat(PaletteDither& dither, std::uint32_t colour, int width,
                                            int height, int top = 0) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width), colour);
    std::vector<std::vector<std::uint8_t>> indices;
    for (int y = top; y < top + height; ++y) {
        indices.emplace_back(static_cast<std::size_t>(width), 0xEE);
        dither.Row(y, row.data(), indices.back().data());
    }
    return indices;
}

TEST(PaletteDither, APalettesColoursStayAndOthersGoToTheNearest) {
    const std::vector<tk::Rgb> palette{{0, 0, 0},   {255, 255, 255}, {255, 0, 0},
                                       {0, 255, 0}, {0, 0, 255},     {128, 128, 128}};
    struct Case {
        std::uint32_t colour;
        std::uint8_t index;
    };
    const Case cases[] = {
        {0x000000, 0},   {0xFFFFFF, 1}, {0xFF0000, 2},   {0x00FF00, 3},
        {0x0000FF, 4},   {0x808080, 5}, {0xB41414, 2},   {0x9A8C90, 5},
        {0x202020, 0},   {0xE0E0F0, 1}, {0xFF808080, 5},  // the top byte is not the colour's
        {0x10FF0000, 2},
    };
    PaletteDither dither(palette, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colour));
        for (const auto& row : Flat(dither, c.colour, 16, 16)) {
            for (const std::uint8_t index : row)
                ASSERT_EQ(index, c.index);
        }
    }
    // One colour: every pixel is it. None: nothing is written.
    PaletteDither one(std::vector<tk::Rgb>{{40, 50, 60}}, 5);
    for (const auto& row : Flat(one, 0xFFFFFF, 5, 3)) {
        for (const std::uint8_t index : row)
            EXPECT_EQ(index, 0);
    }
    PaletteDither none(std::vector<tk::Rgb>{}, 5);
    for (const auto& row : Flat(none, 0xFFFFFF, 5, 3)) {
        for (const std::uint8_t index : row)
            EXPECT_EQ(index, 0xEE);
    }
    // The last of 256 colours is as much the palette's as the first.
    std::vector<tk::Rgb> full(256, tk::Rgb{0, 0, 0});
    full[255] = {200, 100, 50};
    PaletteDither many(full, 4);
    for (const auto& row : Flat(many, Pixel({200, 100, 50}), 4, 4)) {
        for (const std::uint8_t index : row)
            EXPECT_EQ(index, 255);
    }
}

TEST(PaletteDither, AShadeBetweenTwoIsMadeOfRowsOfBothAndNoGrainAcrossThem) {
    // Greys 100 and 108, and flat greys between them. Each of the eight rows moves a level by
    // its own offset, -2, 0, -1, 1, -1, 1, 0, 2, before the nearest of the palette's colours
    // (between 100 and 108: 108 from 104 up, as its cell of four levels, 104 to 107, lies
    // nearer it); '#' where a row is the lighter grey, the same all across it.
    const std::vector<tk::Rgb> palette{{100, 100, 100}, {108, 108, 108}};
    struct Case {
        std::uint8_t level;
        const char* rows;  // rows 0 to 7 of every eight
    };
    const Case cases[] = {
        {101, "........"}, {102, ".......#"}, {103, "...#.#.#"},
        {104, ".#.#.###"}, {105, ".#######"}, {106, "########"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        PaletteDither dither(palette, 24);
        // Rows 5 to 28 of a picture 24 wide: the pattern is the picture's, from its own row 0,
        // wherever a band of its rows starts.
        const auto indices = Flat(dither, c.level * 0x010101u, 24, 24, 5);
        for (int y = 0; y < 24; ++y) {
            const bool lighter = c.rows[(y + 5) % 8] == '#';
            for (int x = 0; x < 24; ++x) {
                ASSERT_EQ(indices[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)],
                          lighter ? 1 : 0)
                    << x << "," << y + 5;
            }
        }
    }
}

}  // namespace
}  // namespace plimbo::raster
