#include "raster/surface.h"

#include <pixman.h>

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace plimbo::raster {

Box Box::Intersect(const Box& other) const {
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(x + w, other.x + other.w);
    const int bottom = std::min(y + h, other.y + other.h);
    // Boxes that only touch share nothing: one ending at 10 and one starting at 10 give right =
    // left. The size is set to zero so that no negative width gets out.
    if (right <= left || bottom <= top) return {left, top, 0, 0};
    return {left, top, right - left, bottom - top};
}

Box Box::Union(const Box& other) const {
    // An empty box must not count, or its corner would stretch the result toward a place where
    // nothing is.
    if (Empty()) return other;
    if (other.Empty()) return *this;
    const int left = std::min(x, other.x);
    const int top = std::min(y, other.y);
    return {left, top, std::max(x + w, other.x + other.w) - left,
            std::max(y + h, other.y + other.h) - top};
}

Surface::Surface(int width, int height, PixelFormat format)
    : width_(width), height_(height), format_(format) {
    // Widened before multiplying, as the product of two ints could overflow.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (format == PixelFormat::kIndexed) {
        narrow_.resize(count);
    } else {
        wide_.resize(count);
    }
}

std::unique_ptr<Surface> Surface::Make(int width, int height, PixelFormat format,
                                       std::string& failure) {
    const auto what = [&] {
        return "picture " + std::to_string(width) + "x" + std::to_string(height);
    };
    // Refused here so that a surface from Make has at least one pixel; LeaveOutKey and the
    // divisions in the stretching code rely on that.
    if (width <= 0 || height <= 0) {
        failure = what() + ": no pixels";
        return nullptr;
    }
    try {
        return std::unique_ptr<Surface>(new Surface(width, height, format));
    } catch (const std::bad_alloc&) {
        failure = what() + ": out of memory";
        return nullptr;
    }
}

void LeaveOutKey(Surface& surface) {
    // The bottom left pixel gives the colour to leave out. It is copied first because the loop
    // clears that very pixel too. The comparison takes in the alpha byte, and a match becomes 0,
    // which BlendRow skips. This needs 32-bit pixels, so not an indexed surface.
    const std::uint32_t key = surface.Row(surface.Height() - 1)[0];
    for (int y = 0; y < surface.Height(); ++y) {
        std::uint32_t* row = surface.Row(y);
        for (int x = 0; x < surface.Width(); ++x) {
            if (row[x] == key) row[x] = 0;
        }
    }
}

namespace {

[[maybe_unused]] bool Within(const Box& box, int width, int height) {
    return box.x >= 0 && box.y >= 0 && box.w >= 0 && box.h >= 0 && box.x + box.w <= width &&
           box.y + box.h <= height;
}

}  // namespace

void Fill(const Framebuffer& to, const Box& box, std::uint32_t rgb) {
    // A check for debug builds only: with NDEBUG the assert is gone and the loop writes wherever
    // the box points.
    assert(Within(box, to.width, to.height) && "a fill outside the framebuffer");
    for (int y = box.y; y < box.y + box.h; ++y) {
        std::uint32_t* row = to.Row(y) + box.x;
        std::fill(row, row + box.w, rgb);
    }
}

namespace {

// Four colours looked up before any is stored: a store might be to the palette for all the
// compiler knows, and storing each pixel before the next lookup made this twice as slow (0.65
// against 0.34 ms for a 1024 x 768 picture).
void LookUpRow(const std::uint8_t* index, const std::uint32_t* palette, std::uint32_t* to,
               int count) {
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const std::uint32_t a = palette[index[x]];
        const std::uint32_t b = palette[index[x + 1]];
        const std::uint32_t c = palette[index[x + 2]];
        const std::uint32_t d = palette[index[x + 3]];
        to[x] = a;
        to[x + 1] = b;
        to[x + 2] = c;
        to[x + 3] = d;
    }
    // The last one to three pixels, when the count is not a multiple of four.
    for (; x < count; ++x)
        to[x] = palette[index[x]];
}

// The see-through surface over the screen by pixman, whose OVER is exact and four pixels at
// a time: a layer of text-like runs of 1024 x 768 in 0.35 ms against 1.65 for the same
// arithmetic a pixel at a time.
void Over(const Surface& surface, Point from, const Framebuffer& to, const Box& box) {
    if (box.Empty()) return;
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, surface.Width(), surface.Height(),
                                 const_cast<std::uint32_t*>(surface.Row(0)),
                                 surface.Width() * static_cast<int>(sizeof(std::uint32_t)));
    pixman_image_t* screen = pixman_image_create_bits(PIXMAN_x8r8g8b8, to.width, to.height,
                                                      to.pixels, static_cast<int>(to.pitch));
    if (source != nullptr && screen != nullptr) {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, screen, from.x, from.y, 0, 0,
                                 box.x, box.y, box.w, box.h);
    }
    if (source != nullptr) pixman_image_unref(source);
    if (screen != nullptr) pixman_image_unref(screen);
}

}  // namespace

void Copy(const Surface& surface, Point from, const Framebuffer& to, const Box& box) {
    assert(Within(box, to.width, to.height) && "a copy outside the framebuffer");
    assert(Within({from.x, from.y, box.w, box.h}, surface.Width(), surface.Height()) &&
           "a copy from outside the surface");
    switch (surface.Format()) {
        case PixelFormat::kOpaque:
            for (int y = 0; y < box.h; ++y) {
                std::memcpy(to.Row(box.y + y) + box.x, surface.Row(from.y + y) + from.x,
                            static_cast<std::size_t>(box.w) * sizeof(std::uint32_t));
            }
            break;
        case PixelFormat::kIndexed:
            for (int y = 0; y < box.h; ++y) {
                LookUpRow(surface.IndexRow(from.y + y) + from.x, surface.Palette().data(),
                          to.Row(box.y + y) + box.x, box.w);
            }
            break;
        case PixelFormat::kSeeThrough:
            Over(surface, from, to, box);
            break;
    }
}

namespace {

// The nearest source pixel to the middle of each of `to` pixels along `from` of them.
int Nearest(int at, int from, int to) {
    // Doubling keeps the half pixel in whole numbers: from 4 pixels to 2, position 0 gives 1 * 4 /
    // 4 = 1 and position 1 gives 3 * 4 / 4 = 3. The result stays below `from` for every `at` below
    // `to`, and long long keeps the product from overflowing.
    return static_cast<int>((2 * static_cast<long long>(at) + 1) * from /
                            (2 * static_cast<long long>(to)));
}

// Takes whole pixels, alpha included, and never mixes two: averaging with left-out pixels, which
// are 0, would bring black into the picture's edges.
std::unique_ptr<Surface> StretchNearest(const Surface& surface, int width, int height,
                                        std::string& failure) {
    std::unique_ptr<Surface> made = Surface::Make(width, height, surface.Format(), failure);
    if (!made) return nullptr;
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* from = surface.Row(Nearest(y, surface.Height(), height));
        std::uint32_t* to = made->Row(y);
        for (int x = 0; x < width; ++x)
            to[x] = from[Nearest(x, surface.Width(), width)];
    }
    return made;
}

}  // namespace

// See-through surfaces keep their format and go by nearest pixel; opaque and indexed ones are
// filtered by pixman and come back opaque, as mixed colours need not be in the palette.
std::unique_ptr<Surface> Stretch(const Surface& surface, int width, int height,
                                 std::string& failure) {
    if (surface.Format() == PixelFormat::kSeeThrough) {
        return StretchNearest(surface, width, height, failure);
    }
    // pixman reads four bytes a pixel: an indexed surface's colours first.
    std::unique_ptr<Surface> colours;
    // Points into `colours` or into the surface itself; pixman does not copy the pixels, so
    // `colours` has to live until the composite is done.
    const std::uint32_t* source = nullptr;
    if (surface.Format() == PixelFormat::kIndexed) {
        colours = Surface::Make(surface.Width(), surface.Height(), PixelFormat::kOpaque, failure);
        if (!colours) return nullptr;
        for (int y = 0; y < surface.Height(); ++y)
            LookUpRow(surface.IndexRow(y), surface.Palette().data(), colours->Row(y),
                      surface.Width());
        source = colours->Row(0);
    } else {
        source = surface.Row(0);
    }
    // Comes before the scale is worked out, so that a width or height of zero fails here and is
    // never divided by.
    std::unique_ptr<Surface> made = Surface::Make(width, height, PixelFormat::kOpaque, failure);
    if (!made) return nullptr;
    pixman_image_t* from = pixman_image_create_bits(
        PIXMAN_x8r8g8b8, surface.Width(), surface.Height(), const_cast<std::uint32_t*>(source),
        surface.Width() * static_cast<int>(sizeof(std::uint32_t)));
    pixman_image_t* to = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, made->Row(0),
                                                  width * static_cast<int>(sizeof(std::uint32_t)));
    if (from == nullptr || to == nullptr) {
        // Either image may have been made without the other, and that one has to be released.
        if (from != nullptr) pixman_image_unref(from);
        if (to != nullptr) pixman_image_unref(to);
        failure = "picture " + std::to_string(width) + "x" + std::to_string(height) +
                  ": pixman could not take it";
        return nullptr;
    }
    pixman_transform_t transform;
    // The transform leads from the target back to the source: 200 pixels drawn 100 wide need a
    // factor of 2, not a half.
    pixman_transform_init_scale(
        &transform, pixman_double_to_fixed(static_cast<double>(surface.Width()) / width),
        pixman_double_to_fixed(static_cast<double>(surface.Height()) / height));
    pixman_image_set_transform(from, &transform);
    pixman_image_set_filter(from, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // The edge pixels go on outwards, so that the picture's edges are not darkened.
    pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
    // SRC replaces the target's pixels instead of blending with the zeros a new surface holds.
    pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, width, height);
    pixman_image_unref(from);
    pixman_image_unref(to);
    // Opaque pixels carry a full alpha byte, as every other opaque surface's do.
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = made->Row(y);
        for (int x = 0; x < width; ++x)
            row[x] |= 0xFF000000u;
    }
    return made;
}

}  // namespace plimbo::raster
