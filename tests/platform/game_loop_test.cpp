// The scale at which the window is drawn on screens of different sizes.
#include "platform/game_loop.h"

#include <gtest/gtest.h>

namespace plimbo::platform {
namespace {

TEST(ScaleFor, IsTheLargestWholeNumberThatFitsTheDesignedSizeAtLeastOne) {
    struct Case {
        int width;
        int height;
        int scale;
    };
    const Case cases[] = {
        {800, 600, 1},   {1024, 768, 1},  {1920, 1080, 1}, {2047, 1536, 1}, {2048, 1535, 1},
        {2048, 1536, 2}, {2560, 1600, 2}, {3840, 2160, 2}, {5120, 2880, 3}, {0, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleFor(c.width, c.height), c.scale) << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace plimbo::platform
