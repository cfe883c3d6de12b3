// Drawing the window into memory instead of onto the screen: for tests and benchmarks,
// with no display and no video subsystem.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "toolkit/window.h"

namespace plimbo::platform {

class OffscreenCanvas {
  public:
    OffscreenCanvas(int width, int height);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // Draws one whole frame of the window, finished when this returns.
    void Draw(const tk::Window& window);
    tk::Rgb Pixel(int x, int y) const;
    bool SaveBmp(const std::string& path) const;
    // What the painter's cached texts take, in bytes.
    std::size_t TextCacheBytes() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace plimbo::platform
