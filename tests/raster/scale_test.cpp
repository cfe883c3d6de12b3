// The scale at which the window is drawn on screens of different sizes, and how window
// pixels land on screen pixels at it.
#include "raster/scale.h"

#include <gtest/gtest.h>

namespace plimbo::raster {
namespace {

TEST(ScaleFor, IsTheLargestTwentiethThatFitsTheDesignedSizeAtLeastOne) {
    struct Case {
        int width;
        int height;
        int twentieths;
    };
    const Case cases[] = {
        {800, 600, 20},   {1024, 768, 20},  {1366, 768, 20},  {1075, 806, 20},
        {1076, 807, 21},  {1440, 900, 23},  {1920, 1080, 28}, {1920, 1200, 31},
        {2047, 1536, 39}, {2048, 1535, 39}, {2048, 1536, 40}, {2560, 1440, 37},
        {2560, 1600, 41}, {3840, 2160, 56}, {5120, 2880, 75}, {0, 0, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Scale s = ScaleFor(c.width, c.height);
        EXPECT_EQ(s.Steps(), c.twentieths);
        // It fits, and the next step would not (unless it is the least, 1).
        EXPECT_LE(1024 * s.Steps(), 20 * std::max(c.width, 1024));
        if (s.Steps() > 20) {
            EXPECT_LE(768 * s.Steps(), 20 * c.height);
            EXPECT_TRUE(1024 * (s.Steps() + 1) > 20 * c.width ||
                        768 * (s.Steps() + 1) > 20 * c.height);
        }
    }
}

TEST(Scale, CellsAreWholeAndBoxesThatMeetInTheWindowMeetOnTheScreen) {
    for (int steps = 20; steps <= 80; ++steps) {
        const Scale s = Scale::Twentieths(steps);
        SCOPED_TRACE(s.Factor());
        for (int left = -50; left < 400; ++left) {
            // A cell is 20 s screen pixels wherever it lies.
            EXPECT_EQ(s.ToScreen(left + 20) - s.ToScreen(left), steps);
            // Each edge is the nearest screen pixel: within half a pixel of x times s.
            const double exact = left * s.Factor();
            EXPECT_LE(std::abs(s.ToScreen(left) - exact), 0.5 + 1e-9);
            // Edges never go back: a box of one window pixel is at least one screen pixel.
            EXPECT_GE(s.ToScreen(left + 1) - s.ToScreen(left), 1);
        }
    }
}

TEST(Scale, EveryScreenPixelBelongsToTheWindowPixelThatCoversIt) {
    for (const int steps : {20, 21, 28, 37, 40, 56, 75}) {
        const Scale s = Scale::Twentieths(steps);
        SCOPED_TRACE(s.Factor());
        for (int x = 0; x < 3000; ++x) {
            const int window = s.ToWindow(x);
            EXPECT_LE(s.ToScreen(window), x);
            EXPECT_GT(s.ToScreen(window + 1), x);
        }
        // Lengths back to window pixels and pictures' sizes are rounded up.
        EXPECT_GE(s.WindowLength(s.Covering(1024)), 1024);
        EXPECT_LE(s.WindowLength(s.Covering(1024)), 1025);
        EXPECT_GE(s.Covering(1024), 1024 * s.Factor());
        EXPECT_LT(s.Covering(1024) - 1, 1024 * s.Factor());
    }
}

TEST(Scale, TheWindowIsTheScreenAt1AndCentresItsPanelsWithinAWindowPixelAtAnyOther) {
    EXPECT_EQ(Scale().WindowSize(1023), 1023) << "odd sizes stay as the screen has them at 1";
    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{1920, 1080}, {2560, 1440}, {3840, 2160}, {1440, 900}, {2880, 1800}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Scale s = ScaleFor(c.width, c.height);
        const int w = s.WindowSize(c.width);
        const int h = s.WindowSize(c.height);
        EXPECT_EQ(w % 2, 0);
        EXPECT_EQ(h % 2, 0);
        // The window's centring: Left = half(W) - half(1024); the menu then lies off the
        // middle of the screen by less than one window pixel (a window of a whole number of
        // pixels can do no better), not by the half pixel more an odd size would add.
        const int left = s.ToScreen(w / 2 - 512);
        const int right = c.width - s.ToScreen(w / 2 + 512);
        const int top = s.ToScreen(h / 2 - 384);
        const int bottom = c.height - s.ToScreen(h / 2 + 384);
        EXPECT_LT(std::abs(left - right) / 2.0, s.Factor());
        EXPECT_LT(std::abs(top - bottom) / 2.0, s.Factor());
        EXPECT_GE(std::min({left, right, top, bottom}), 0);
    }
}

TEST(Scale, FontsGrowWithTheScaleInSixtyFourthsOfAPixel) {
    EXPECT_EQ(Scale().FontSize(16), 16 * 64);
    EXPECT_EQ(Scale::Whole(2).FontSize(16), 32 * 64);
    EXPECT_EQ(Scale::Twentieths(28).FontSize(11), 986);  // 15.4 pixels
    EXPECT_EQ(Scale::Twentieths(28).Line(), 1);
    EXPECT_EQ(Scale::Twentieths(37).Line(), 2);
    EXPECT_EQ(Scale::Twentieths(56).Line(), 3);
}

}  // namespace
}  // namespace plimbo::raster
