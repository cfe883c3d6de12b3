// A rendering reduced a band of rows at a time, as the rows come: the same picture as pixman
// reduces from the whole rendering at once, band seams and all.
#include "raster/reduction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plimbo::raster {
namespace {

// A rendering whose every pixel differs from its neighbours, in every channel.
std::vector<std::uint32_t> Noise(int width, int height, bool seeThrough) {
    // The caller gives both reductions this same buffer, so they start from equal pixels; the
    // fixed seed makes it the same on each run.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    std::uint32_t seed = 7;
    for (std::uint32_t& p : pixels) {
        // The product wraps at 32 bits, as unsigned arithmetic does; the four bytes of the new
        // value then serve as red, green, blue and, where wanted, alpha.
        seed = seed * 1664525u + 1013904223u;
        const std::uint8_t rgba[4] = {static_cast<std::uint8_t>(seed >> 24),
                                      static_cast<std::uint8_t>(seed >> 16),
                                      static_cast<std::uint8_t>(seed >> 8),
                                      static_cast<std::uint8_t>(seeThrough ? seed : 255)};
        // With alpha 255 the colours come through unchanged; with less they are scaled by it, the
        // form in which pixman blends neighbouring pixels.
        p = Premultiplied(rgba);
    }
    return pixels;
}

// The whole rendering reduced at once by pixman, with the mapping the reduction takes.
std::vector<std::uint32_t> Whole(const std::vector<std::uint32_t>& rendering, int width, int height,
                                 const ArtworkSize& size, int k, pixman_format_code_t format) {
    std::vector<std::uint32_t> made(static_cast<std::size_t>(size.width * size.height));
    // Strides are in bytes, hence the width times 4. The cast is there because pixman takes a
    // non-const pointer; as a source the rendering is only read.
    pixman_image_t* from = pixman_image_create_bits(
        format, width, height, const_cast<std::uint32_t*>(rendering.data()), width * 4);
    pixman_image_t* to =
        pixman_image_create_bits(format, size.width, size.height, made.data(), size.width * 4);
    // The transform goes from the made picture to the rendering: the step in the rendering per
    // made pixel. At 2x and 1.40 it is 2 * 20 / 28, in 16.16 fixed point 2621440 / 28 = 93622, the
    // fraction dropped. Another rounding here would add up along the rows and change pixels.
    pixman_transform_t transform;
    pixman_transform_init_identity(&transform);
    transform.matrix[0][0] =
        static_cast<pixman_fixed_t>((std::int64_t{k} * size.across << 16) / size.acrossPer);
    transform.matrix[1][1] =
        static_cast<pixman_fixed_t>((std::int64_t{k} * size.down << 16) / size.downPer);
    pixman_image_set_transform(from, &transform);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Sizes are rounded up, so the last pixels can reach past the rendering: 23 wide at 1.40 makes
    // 33 columns, and the middle of the last falls at 32.5 * 1.43 = 46.4 of 46. Repeating the edge
    // pixel keeps transparent black from mixing in there.
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, size.width,
                             size.height);
    // This frees only pixman's own records; the pixels belong to the two vectors.
    pixman_image_unref(from);
    pixman_image_unref(to);
    return made;
}

TEST(Reduction, TheBandsMeetWithoutASeamAndEachRowComesOnceInTurn) {
    struct Case {
        const char* what;
        int width;  // of the picture, in its own pixels
        int height;
        int k;      // the rendering
        int steps;  // the scale, in twentieths
        bool seeThrough;
    };
    const Case cases[] = {
        {"the 2x rendering at 1.40", 23, 90, 2, 28, false},
        {"the 3x rendering at 2.80", 17, 61, 3, 56, false},
        {"the 2x rendering at 1.85", 11, 100, 2, 37, true},
        {"the 3x rendering at 2.05", 9, 70, 3, 41, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Scale scale = Scale::Twentieths(c.steps);
        const ArtworkSize size{scale.Covering(c.width), scale.Covering(c.height),
                               Scale::kSteps,           scale.Steps(),
                               Scale::kSteps,           scale.Steps()};
        // The shortest case, 90 rows at 1.40, makes 126.
        ASSERT_GT(size.height, 3 * 32) << "bands to meet";
        const int width = c.k * c.width;
        const int height = c.k * c.height;
        const pixman_format_code_t format = c.seeThrough ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
        const std::vector<std::uint32_t> rendering = Noise(width, height, c.seeThrough);
        const std::vector<std::uint32_t> whole = Whole(rendering, width, height, size, c.k, format);
        std::vector<int> order;
        int wrong = 0;
        Reduction reduction(width, height, size, c.k, format, [&](int y, const std::uint32_t* row) {
            order.push_back(y);
            for (int x = 0; x < size.width; ++x) {
                wrong += row[x] != whole[static_cast<std::size_t>(y * size.width + x)];
            }
        });
        // No call follows the last row pushed, so by then the reduction must have handed out its
        // final rows too.
        for (int y = 0; y < height; ++y)
            reduction.Push(rendering.data() + static_cast<std::size_t>(y * width));
        std::vector<int> expected(static_cast<std::size_t>(size.height));
        for (int y = 0; y < size.height; ++y)
            expected[static_cast<std::size_t>(y)] = y;
        EXPECT_EQ(order, expected);
        EXPECT_EQ(wrong, 0) << "pixels unlike the whole rendering's reduction";
    }
}

TEST(Premultiplied, TakesStraightRgbaToAlphaRedGreenBlueEachTimesAlpha) {
    const std::uint8_t rgba[4] = {255, 128, 3, 102};
    EXPECT_EQ(Premultiplied(rgba), 0x66663301u);
}

}  // namespace
}  // namespace plimbo::raster
