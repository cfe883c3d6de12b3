// Mouse positions come from SDL in points; the game reads them in the window's pixels, which
// on a HiDPI output under Wayland are more.
#include <gtest/gtest.h>

#include "platform/desktop/window_chores.h"

namespace plimbo::platform {
namespace {

// Every point, in turn, lands on one of the pixels it covers: from point p / q up to, not
// including, (point + 1) p / q (p pixels for q points).
template <class ToPixel>
void EachPointOnItsPixels(int points, int pixels, ToPixel toPixel, const char* axis) {
    for (int point = 0; point < points; ++point) {
        const long first = 1L * point * pixels / points;
        const long end = (1L * (point + 1) * pixels + points - 1) / points;
        const int pixel = toPixel(point);
        ASSERT_TRUE(pixel >= first && pixel < end)
            << axis << ": point " << point << " of " << points << " at pixel " << pixel << " of "
            << pixels << ", not in [" << first << ", " << end << ")";
    }
}

TEST(WindowPixels, APointLandsOnThePixelsItCovers) {
    // One pixel a point (X11, a scale-1 output), two (scale 2), three, and one and a half.
    const WindowPixels sizes[] = {
        {{1920, 1080}, {1920, 1080}},
        {{1920, 1080}, {3840, 2160}},
        {{1280, 720}, {3840, 2160}},
        {{2560, 1440}, {3840, 2160}},
    };
    for (const WindowPixels& size : sizes) {
        EachPointOnItsPixels(
            size.points.x, size.pixels.x, [&](int x) { return size.X(x); }, "x");
        EachPointOnItsPixels(
            size.points.y, size.pixels.y, [&](int y) { return size.Y(y); }, "y");
    }
}

}  // namespace
}  // namespace plimbo::platform
