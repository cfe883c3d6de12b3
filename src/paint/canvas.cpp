/*
 * Joins a painter to a surface in memory that takes the screen's place. Draw hands the painter a
 * view of that surface, and Pixel and Changed then read back what the last frame left. FitScreen
 * swaps the surface for one of another size, so the canvas shows the window again only after the
 * next Draw.
 */
#include "paint/canvas.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "paint/painter.h"
#include "raster/surface.h"

namespace plimbo::paint {

namespace {

std::unique_ptr<raster::Surface> MakeScreen(int width, int height) {
    std::string failure;
    std::unique_ptr<raster::Surface> screen =
        raster::Surface::Make(width, height, raster::PixelFormat::kOpaque, failure);
    // The constructor and FitScreen both come through here, so either throws when no surface can
    // be made.
    if (screen == nullptr) throw std::runtime_error("offscreen canvas: " + failure);
    return screen;
}

}  // namespace

// Pixels as the window's framebuffer holds them on X11 desktops.
struct OffscreenCanvas::Parts {
    std::unique_ptr<raster::Surface> screen;
    Painter painter;

    Parts(int width, int height, raster::Scale scale)
        : screen(MakeScreen(scale.ToScreen(width), scale.ToScreen(height))), painter(scale) {}

    // Built afresh for each Draw, because FitScreen replaces the surface and its pixels with it.
    raster::Framebuffer Framebuffer() {
        return {screen->Row(0), screen->Width(), screen->Height(),
                static_cast<std::ptrdiff_t>(screen->Width() * sizeof(std::uint32_t))};
    }
};

OffscreenCanvas::OffscreenCanvas(int width, int height, raster::Scale scale)
    : parts_(std::make_unique<Parts>(width, height, scale)) {}

// Defined here, where Parts is complete, as unique_ptr needs to destroy it.
OffscreenCanvas::~OffscreenCanvas() = default;

void OffscreenCanvas::Draw(const tk::Window& window) {
    parts_->painter.Paint(window, parts_->Framebuffer());
}

void OffscreenCanvas::StartDecoding(const tk::Image& image) {
    parts_->painter.StartDecoding(image);
}

void OffscreenCanvas::DecodeBeforeWindow(const tk::Bitmap& bitmap) {
    // The size follows the painter's scale at the time of the call.
    parts_->painter.TakeDecoding(std::make_unique<PictureDecode>(
        bitmap, raster::ArtworkSize::Natural(bitmap, parts_->painter.GetScale())));
}

raster::Point OffscreenCanvas::FitScreen(int width, int height) {
    parts_->screen = MakeScreen(width, height);
    return parts_->painter.FitScreen(width, height);
}

void OffscreenCanvas::RedrawAll() {
    parts_->painter.RedrawAll();
}

std::vector<tk::Rect> OffscreenCanvas::Changed() const {
    std::vector<tk::Rect> changed;
    for (const raster::Box& r : parts_->painter.Changed())
        changed.push_back({r.x, r.y, r.w, r.h});
    return changed;
}

tk::Rgb OffscreenCanvas::Pixel(int x, int y) const {
    const raster::Surface& s = *parts_->screen;
    assert(x >= 0 && y >= 0 && x < s.Width() && y < s.Height() && "pixel outside the canvas");
    const std::uint32_t value = s.Row(y)[x];
    // The casts keep the low byte: 0x00FF8040 gives red 255, green 128 and blue 64.
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

std::size_t OffscreenCanvas::TextCacheBytes() const {
    return parts_->painter.TextCacheBytes();
}

std::size_t OffscreenCanvas::LargePictureBytes() const {
    return parts_->painter.LargePictureBytes();
}

}  // namespace plimbo::paint
