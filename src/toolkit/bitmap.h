// Bitmaps: immutable shared pictures, so copying a picture is copying a reference. A built-in
// picture keeps the PNG files the build rendered from its artwork and decodes its pixels only
// when they are first asked for: the painter draws straight from the files. The build keeps
// the large pictures to 256 colours: their files are paletted, and a painter may hold them as
// one byte a pixel with the palette beside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "toolkit/assets.h"

namespace tk {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};
static_assert(sizeof(Rgb) == 3, "rows of Rgb are decoded in place as 8-bit RGB");

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kGrey{128, 128, 128};
inline constexpr Rgb kAqua{0, 255, 255};
// The face of buttons, disabled edit boxes and message boxes.
inline constexpr Rgb kButtonFace{212, 208, 200};

// Built-in artwork is rendered at the picture's own size, at twice and at three times that size.
inline constexpr int kLargestArtworkScale = 3;

class Bitmap {
  public:
    // A picture of these pixels, row by row from the top (width x height of them).
    Bitmap(int width, int height, std::vector<Rgb> pixels);
    // A built-in picture from its artwork rendered at 1x, 2x and 3x (a file left empty: not
    // rendered at that size). Throws std::runtime_error when a file is not a readable PNG or
    // a rendering is not that many times the size of the 1x one.
    Bitmap(PictureFile atOne, PictureFile atTwo, PictureFile atThree = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row by row from the top; a built-in picture decodes them on the first call.
    const std::vector<Rgb>& Pixels() const;
    Rgb At(int x, int y) const { return Pixels()[static_cast<std::size_t>(y * width_ + x)]; }
    // The see-through colour of a transparent picture is its bottom-left pixel.
    Rgb KeyColour() const { return At(0, height_ - 1); }

    // A built-in picture's artwork rendered at `scale` times its size (1 to 3), nullptr for
    // other pictures and other scales.
    const PictureFile* Artwork(int scale) const;
    // Whether the artwork's files say how much of each pixel the picture covers (an alpha
    // channel): the tiles, whose rounded edges are drawn partly over what lies below when
    // they are shown see-through. Their pixels (Pixels()) give the colour of each pixel the
    // picture touches and the see-through colour elsewhere.
    bool Coverage() const { return coverage_; }
    // Whether the artwork at `scale` is an 8-bit paletted file (tk::DecodePngIndexed reads
    // it), and its palette of 1 to 256 colours; false and empty for other artwork, scales
    // and pictures. Pixels() gives such a picture as RGB all the same.
    bool Paletted(int scale) const { return !Palette(scale).empty(); }
    std::span<const Rgb> Palette(int scale) const;

  private:
    int width_ = 0;
    int height_ = 0;
    PictureFile artwork_[kLargestArtworkScale];
    std::vector<Rgb> palettes_[kLargestArtworkScale];  // read with the headers
    bool coverage_ = false;
    // Decoded from artwork_[0] on first use: the cache of a picture that never changes.
    mutable std::vector<Rgb> pixels_;
};

using Image = std::shared_ptr<const Bitmap>;

}  // namespace tk
