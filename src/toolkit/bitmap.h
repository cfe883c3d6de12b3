// Bitmaps: immutable shared pictures, so copying a picture is copying a reference.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tk {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(Rgb, Rgb) = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kGrey{128, 128, 128};
inline constexpr Rgb kAqua{0, 255, 255};

// A picture's pixels, row by row from the top. Never changed once made.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;

    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    // The see-through colour of a transparent picture is its bottom-left pixel.
    Rgb KeyColour() const { return At(0, height - 1); }
};

using Image = std::shared_ptr<const Bitmap>;

// A bitmap of one colour, with an optional border of another (placeholder art).
Image SolidImage(int width, int height, Rgb fill);

}  // namespace tk
