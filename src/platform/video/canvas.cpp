/*
 * Draws a window's contents into a surface in memory, with the same Painter interface a caller
 * would use for a screen, and lets the result be read back. Parts holds the surface and the
 * painter together for the canvas's lifetime. The painter keeps its state from one Draw to the
 * next; Changed and Pixel report on what has been painted so far.
 */
#include "platform/video/canvas.h"

#include <SDL.h>

#include <cassert>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/video/painter.h"

namespace plimbo::platform {

namespace {

// Throws rather than return null, so a constructed canvas has a surface. The caller owns it.
SDL_Surface* MakeSurface(int width, int height) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr) {
        throw std::runtime_error(std::string("offscreen surface: ") + SDL_GetError());
    }
    return surface;
}

}  // namespace

// In the format of the window's framebuffer on X11 desktops.
struct OffscreenCanvas::Parts {
    // Declared before the painter, so it is made first and outlives it.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface;
    Painter painter;

    // Width and height come in unscaled units and are scaled here, so the surface may be larger
    // than the numbers given.
    Parts(int width, int height, raster::Scale scale)
        : surface(MakeSurface(scale.ToScreen(width), scale.ToScreen(height)), &SDL_FreeSurface),
          painter(scale) {}
};

OffscreenCanvas::OffscreenCanvas(int width, int height, raster::Scale scale)
    : parts_(std::make_unique<Parts>(width, height, scale)) {}

// Defined here because unique_ptr needs the complete Parts to delete it.
OffscreenCanvas::~OffscreenCanvas() = default;

void OffscreenCanvas::Draw(const tk::Window& window) {
    parts_->painter.Paint(window, parts_->surface.get());
}

void OffscreenCanvas::StartDecoding(const tk::Image& image) {
    parts_->painter.StartDecoding(image);
}

// The decode is sized with the painter's own scale, so that it matches the size the painter will
// ask for.
void OffscreenCanvas::DecodeBeforeWindow(const tk::Bitmap& bitmap) {
    parts_->painter.TakeDecoding(std::make_unique<PictureDecode>(
        bitmap, raster::ArtworkSize::Natural(bitmap, parts_->painter.GetScale())));
}

void OffscreenCanvas::RedrawAll() {
    parts_->painter.RedrawAll();
}

std::vector<tk::Rect> OffscreenCanvas::Changed() const {
    std::vector<tk::Rect> changed;
    for (const SDL_Rect& r : parts_->painter.Changed())
        changed.push_back({r.x, r.y, r.w, r.h});
    return changed;
}

// Coordinates are in the surface's scaled pixels, not the constructor's units.
tk::Rgb OffscreenCanvas::Pixel(int x, int y) const {
    const SDL_Surface* s = parts_->surface.get();
    assert(x >= 0 && y >= 0 && x < s->w && y < s->h && "pixel outside the canvas");
    // The pitch counts bytes and may include padding, so the row is found by bytes before the cast
    // to 32-bit pixels.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    const std::uint32_t value = reinterpret_cast<const std::uint32_t*>(row)[x];
    tk::Rgb rgb;
    SDL_GetRGB(value, s->format, &rgb.r, &rgb.g, &rgb.b);
    return rgb;
}

std::size_t OffscreenCanvas::TextCacheBytes() const {
    return parts_->painter.TextCacheBytes();
}

std::size_t OffscreenCanvas::LargePictureBytes() const {
    return parts_->painter.LargePictureBytes();
}

}  // namespace plimbo::platform
