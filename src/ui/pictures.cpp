/*
 * Turns the artwork built into the program into toolkit bitmaps. The picture functions hand their
 * three renderings to FromArtwork, which wraps them in a shared, read-only bitmap; block tiles are
 * first picked by number from a table. The window icon takes a longer path: its pixels are read
 * out, each is replaced by the nearest of the 16 classic colours, and a new bitmap is built from
 * the result.
 */
#include "ui/pictures.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/artwork.h"

namespace plimbo::pictures {

namespace {

using tk::Rgb;

tk::Image FromArtwork(const artwork::TRendering& rendering) {
    return std::make_shared<const tk::Bitmap>(rendering.AtOne, rendering.AtTwo, rendering.AtThree);
}

// The 16 colours of the classic palette.
constexpr std::array<Rgb, 16> kClassicColours{{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// Compares squared distances in red, green and blue, with best at -1 until the first candidate is
// taken. {200, 200, 200} is 192 away from {192, 192, 192} and 9075 from white, so it becomes the
// light grey. On a tie the earlier palette entry stays, as the comparison is strict: {64, 0, 0}
// becomes black, not {128, 0, 0}.
Rgb NearestClassicColour(Rgb colour) {
    Rgb nearest = kClassicColours[0];
    int best = -1;
    for (const Rgb candidate : kClassicColours) {
        const int dr = colour.r - candidate.r;
        const int dg = colour.g - candidate.g;
        const int db = colour.b - candidate.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

}  // namespace

tk::Image MenuPicture() {
    return FromArtwork(artwork::Menu);
}
tk::Image GameBackdrop() {
    return FromArtwork(artwork::GameBackdrop);
}
tk::Image PlayfieldBackground() {
    return FromArtwork(artwork::Playfield);
}
tk::Image SidePanel() {
    return FromArtwork(artwork::SidePanel);
}
tk::Image HighScoreBackdrop() {
    return FromArtwork(artwork::HighScorePanel);
}
tk::Image BonusBanner() {
    return FromArtwork(artwork::BonusBanner);
}

tk::Image BlockTile(int kind) {
    static constexpr const artwork::TRendering* kTiles[12] = {
        &artwork::Drop,   &artwork::Block1, &artwork::Block2, &artwork::Block3,
        &artwork::Block4, &artwork::Block5, &artwork::Block6, &artwork::Block7,
        &artwork::Block8, &artwork::Block9, &artwork::Block1,  // kinds 1 and 10 look alike
        &artwork::Block11};
    // Checked before the lookup, since the array itself has no bounds check; kind 12 throws "no
    // tile b12".
    if (kind < 0 || kind >= 12) throw std::out_of_range("no tile b" + std::to_string(kind));
    return FromArtwork(*kTiles[kind]);
}

tk::Image SpecialS() {
    return FromArtwork(artwork::SpecialS);
}
tk::Image SpecialC() {
    return FromArtwork(artwork::SpecialC);
}
tk::Image SpecialB() {
    return FromArtwork(artwork::SpecialB);
}
tk::Image SpecialHV() {
    return FromArtwork(artwork::ArrowsLeftRight);
}
tk::Image SpecialUN() {
    return FromArtwork(artwork::ArrowsUpDown);
}
tk::Image SmallBlock() {
    return FromArtwork(artwork::SmallBlock);
}

tk::Image WindowIcon() {
    const tk::Bitmap rendered(artwork::Icon.AtOne, artwork::Icon.AtTwo, artwork::Icon.AtThree);
    // A copy, since the pixels are changed in place below. The see-through colour {255, 0, 255} is
    // in the palette itself, so the mapping keeps it exact.
    std::vector<Rgb> pixels = rendered.Pixels();
    for (Rgb& pixel : pixels)
        pixel = NearestClassicColour(pixel);
    return std::make_shared<const tk::Bitmap>(rendered.Width(), rendered.Height(),
                                              std::move(pixels));
}

}  // namespace plimbo::pictures
