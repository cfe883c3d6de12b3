// Drawing the window into memory instead of onto the screen: for tests and benchmarks,
// with no display and no video subsystem.
#pragma once

#include <cstddef>
#include <memory>

#include "toolkit/window.h"

namespace plimbo::platform {

class OffscreenCanvas {
  public:
    // A canvas for a window of width x height drawn at `scale`: its pixels are the screen's.
    OffscreenCanvas(int width, int height, int scale = 1);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // Draws one whole frame of the window, finished when this returns.
    void Draw(const tk::Window& window);
    // A screen pixel of the last frame.
    tk::Rgb Pixel(int x, int y) const;
    // Bytes held by the textures of large pictures.
    std::size_t LargeTextureBytes() const;
    // What the painter's cached texts take, in bytes.
    std::size_t TextCacheBytes() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace plimbo::platform
