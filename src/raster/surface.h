// Pixels in memory, and the two ways a frame is made of them: a box filled with a colour, and
// a surface copied onto the screen (as it is, through its palette, or laid over what is there
// by its alpha).
// The screen's pixels are 0x00RRGGBB, the window's framebuffer on X11 desktops; the platform
// hands them over as a Framebuffer and sends what was drawn to the display.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/bitmap.h"

namespace plimbo::raster {

// A rectangle of screen pixels.
struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool Empty() const { return w <= 0 || h <= 0; }
    // The part both share; empty when they do not overlap.
    Box Intersect(const Box& other) const;
    // The smallest box round both.
    Box Union(const Box& other) const;
    bool Overlaps(const Box& other) const { return !Intersect(other).Empty(); }
    friend bool operator==(const Box&, const Box&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

enum class PixelFormat : std::uint8_t {
    kOpaque,      // 0xFFRRGGBB, four bytes a pixel: copied as they are
    kSeeThrough,  // 0xAARRGGBB, premultiplied (no colour above its alpha): laid over what lies
                  // below
    kIndexed,     // one byte a pixel, a colour of the palette: opaque
};

// A picture's or a text's pixels, held.
class Surface {
  public:
    // nullptr, with the reason in `failure`, when memory for it cannot be had. Its pixels
    // start at 0: black, or transparent.
    static std::unique_ptr<Surface> Make(int width, int height, PixelFormat format,
                                         std::string& failure);

    int Width() const { return width_; }
    int Height() const { return height_; }
    PixelFormat Format() const { return format_; }
    // Hides all that lies under it.
    bool Opaque() const { return format_ != PixelFormat::kSeeThrough; }
    // What its pixels take, in bytes.
    std::size_t Bytes() const { return wide_.size() * sizeof(std::uint32_t) + narrow_.size(); }

    // A row of a surface of four bytes a pixel.
    std::uint32_t* Row(int y) { return wide_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* Row(int y) const {
        return wide_.data() + static_cast<std::size_t>(y) * width_;
    }
    // A row of an indexed surface, and its palette (0x00RRGGBB).
    std::uint8_t* IndexRow(int y) { return narrow_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint8_t* IndexRow(int y) const {
        return narrow_.data() + static_cast<std::size_t>(y) * width_;
    }
    std::array<std::uint32_t, 256>& Palette() { return palette_; }
    const std::array<std::uint32_t, 256>& Palette() const { return palette_; }

  private:
    Surface(int width, int height, PixelFormat format);

    int width_;
    int height_;
    PixelFormat format_;
    std::vector<std::uint32_t> wide_;
    std::vector<std::uint8_t> narrow_;
    std::array<std::uint32_t, 256> palette_{};
};

// A colour as an opaque surface holds it.
constexpr std::uint32_t OpaquePixel(tk::Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// A colour `alpha` of the way opaque as a see-through surface holds it: each channel times
// alpha / 255, rounded to the nearest level.
constexpr std::uint32_t SeeThroughPixel(tk::Rgb c, std::uint32_t alpha) {
    const auto times = [alpha](std::uint32_t level) { return (level * alpha + 127) / 255; };
    return alpha << 24 | times(c.r) << 16 | times(c.g) << 8 | times(c.b);
}

// An opaque picture of four bytes a pixel made see-through: every pixel of the colour of its
// bottom-left pixel, the picture's see-through colour, becomes transparent.
void LeaveOutKey(Surface& surface);

// The screen's pixels, 0x00RRGGBB, held by whoever shows them.
struct Framebuffer {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t pitch = 0;  // bytes from one row to the next

    std::uint32_t* Row(int y) const {
        return reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(pixels) +
                                                static_cast<std::ptrdiff_t>(y) * pitch);
    }
};

// Fills `box`, which lies within the framebuffer, with 0x00RRGGBB.
void Fill(const Framebuffer& to, const Box& box, std::uint32_t rgb);
// Copies the surface's pixels from `from` on onto `box`, which lies within the framebuffer
// and whose size the surface has from `from` on: opaque ones as they are, see-through ones
// over what is there, each channel the surface's plus the screen's times (255 - alpha) / 255,
// rounded to the nearest level (pixman's OVER).
void Copy(const Surface& surface, Point from, const Framebuffer& to, const Box& box);

// A surface at another size: an opaque one with pixman's bilinear filter, so that a squeezed
// picture reads better than with rows left out (an indexed one becomes one of four bytes a
// pixel), a see-through one by the nearest pixel, so that its edges never blend with its
// transparent pixels. nullptr, with the reason in `failure`, when it cannot be made.
std::unique_ptr<Surface> Stretch(const Surface& surface, int width, int height,
                                 std::string& failure);

}  // namespace plimbo::raster
