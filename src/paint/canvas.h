// Drawing the window into memory instead of onto the screen: for tests and benchmarks,
// with no display and no video subsystem.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "raster/scale.h"
#include "raster/surface.h"
#include "toolkit/window.h"

namespace plimbo::paint {

class OffscreenCanvas {
  public:
    // A canvas for a window of width x height drawn at `scale`: its pixels are the screen's.
    OffscreenCanvas(int width, int height, raster::Scale scale = {});
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // Draws one frame of the window, finished when this returns: the canvas then shows all
    // of it, though only what changed since the last frame was drawn again.
    void Draw(const tk::Window& window);
    // Decodes a large built-in picture ahead on a thread of its own (Painter::StartDecoding).
    void StartDecoding(const tk::Image& image);
    // Makes a built-in picture ahead at its own size, as the game does before its window
    // exists, from its files alone (Painter::TakeDecoding).
    void DecodeBeforeWindow(const tk::Bitmap& bitmap);
    // The next Draw draws the whole frame again.
    void RedrawAll();
    // The screen is now `width` x `height` pixels, and so is the canvas
    // (Painter::FitScreen): returns the window's size on it, in its own pixels.
    raster::Point FitScreen(int width, int height);
    // Where the last Draw drew, in screen pixels.
    std::vector<tk::Rect> Changed() const;
    // A screen pixel of the last frame.
    tk::Rgb Pixel(int x, int y) const;
    // Bytes held by the surfaces of large pictures.
    std::size_t LargePictureBytes() const;
    // What the painter's cached texts take, in bytes.
    std::size_t TextCacheBytes() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace plimbo::paint
