#include "ui/pictures.h"

#include <algorithm>
#include <memory>

namespace plimbo::pictures {

namespace {

using tk::Rgb;

// A rounded square tile: the four corners in the see-through colour.
tk::Image Tile(Rgb fill, Rgb key) {
    auto bitmap = std::make_shared<tk::Bitmap>();
    bitmap->width = 20;
    bitmap->height = 20;
    bitmap->pixels.assign(400, fill);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int dx = x < 3 ? 3 - x : (x > 16 ? x - 16 : 0);
            const int dy = y < 3 ? 3 - y : (y > 16 ? y - 16 : 0);
            if (dx * dx + dy * dy > 4) bitmap->pixels[static_cast<std::size_t>(y * 20 + x)] = key;
        }
    }
    return bitmap;
}

// A backdrop of one colour with a frame of another, so that its extent shows.
tk::Image Framed(int width, int height, Rgb fill, Rgb frame) {
    constexpr int kFrame = 4;  // pixels
    auto bitmap = std::make_shared<tk::Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.assign(static_cast<std::size_t>(width * height), frame);
    for (int y = kFrame; y < height - kFrame; ++y) {
        const auto row = bitmap->pixels.begin() + y * width;
        std::fill(row + kFrame, row + width - kFrame, fill);
    }
    return bitmap;
}

}  // namespace

tk::Image MenuPicture() {
    return Framed(1024, 768, {120, 180, 230}, {20, 40, 120});
}
tk::Image GameBackdrop() {
    return Framed(1024, 768, {110, 170, 225}, {90, 140, 200});
}
tk::Image PlayfieldBackground() {
    return Framed(440, 560, {70, 130, 200}, {60, 110, 180});
}
tk::Image SidePanel() {
    return Framed(70, 400, {40, 60, 110}, {90, 110, 160});
}
tk::Image HighScoreBackdrop() {
    return Framed(440, 560, {0, 0, 0}, {128, 128, 128});
}
tk::Image BonusBanner() {
    return Framed(70, 100, {130, 190, 240}, {250, 250, 250});
}

tk::Image BlockTile(int kind) {
    if (kind == 0) return Tile({170, 215, 250}, kCream);  // the bonus drop
    if (kind == 4) return Tile({200, 225, 245}, tk::kWhite);
    if (kind == 10) kind = 1;  // two kinds share one look
    const auto shade = static_cast<std::uint8_t>(150 + kind * 8);
    return Tile({shade, static_cast<std::uint8_t>(shade + 20), 250}, kCream);
}

tk::Image SpecialS() {
    return Tile({60, 70, 90}, kCream);
}
tk::Image SpecialC() {
    return Tile({230, 230, 215}, kCream);
}
tk::Image SpecialB() {
    return Tile({230, 190, 40}, kCream);
}
tk::Image SpecialHV() {
    return Tile({40, 80, 200}, kNearBlack);
}
tk::Image SpecialUN() {
    return Tile({40, 60, 170}, kNearBlack);
}
tk::Image SmallBlock() {
    return Tile({225, 235, 245}, kCream);
}

tk::Image WindowIcon() {
    constexpr Rgb kNavy{0, 0, 128};
    constexpr Rgb kCyan{0, 255, 255};
    constexpr Rgb kYellow{255, 255, 0};
    constexpr Rgb kSilver{192, 192, 192};
    auto bitmap = std::make_shared<tk::Bitmap>();
    bitmap->width = 32;
    bitmap->height = 32;
    bitmap->pixels.assign(32 * 32, kNavy);
    // Four blocks of a falling piece over a settled row, in 7-pixel squares.
    const auto block = [&](int column, int row, Rgb colour) {
        for (int y = 1; y < 7; ++y) {
            for (int x = 1; x < 7; ++x) {
                bitmap->pixels[static_cast<std::size_t>((row * 8 + y) * 32 + column * 8 + x)] =
                    colour;
            }
        }
    };
    block(1, 0, kCyan);
    block(1, 1, kCyan);
    block(2, 1, kCyan);
    block(1, 2, kCyan);
    for (int column = 0; column < 4; ++column)
        block(column, 3, column == 2 ? kYellow : kSilver);
    return bitmap;
}

}  // namespace plimbo::pictures
