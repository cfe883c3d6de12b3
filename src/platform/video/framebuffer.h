// The window's framebuffer as the painter draws into it (src/paint), and what it drew sent to
// the screen.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "raster/surface.h"

namespace plimbo::platform {

// Where SDL has a framebuffer of the window's own (X11): SDL's framebuffer when its pixels are
// the painter's 0x00RRGGBB (24-bit displays), otherwise pixels of our own in that format,
// converted by SDL as they are shown (15- and 16-bit displays).
// Where it has none (Wayland, whose window framebuffer SDL makes of a texture the size of the
// window in points, which a HiDPI output doubles): pixels of our own, as many as the window
// has, sent through a renderer's texture of that size.
class WindowFramebuffer {
  public:
    explicit WindowFramebuffer(SDL_Window* window);
    ~WindowFramebuffer();
    WindowFramebuffer(const WindowFramebuffer&) = delete;
    WindowFramebuffer& operator=(const WindowFramebuffer&) = delete;

    // The pixels to draw the next frame into, which hold the last one; none when the window
    // cannot be drawn into (SDL_GetError says why).
    std::optional<raster::Framebuffer> Pixels();
    // Sends the boxes drawn to the screen. False when the framebuffer went with a change of
    // size: the next frame is to be drawn whole.
    bool Show(const std::vector<raster::Box>& drawn);
    // Shows the last frame again as the framebuffer holds it. False when SDL has let go of
    // the framebuffer (a new size): the frame is to be drawn anew.
    bool ShowAgain();

  private:
    // The renderer's texture drawn over the whole window, and shown.
    bool Present();
    // Whether the renderer's output still has the size of our pixels.
    bool SameSize() const;

    SDL_Window* window_;
    SDL_Surface* own_ = nullptr;  // our pixels, when the window's are in another or none
    // Where SDL has no framebuffer of the window's own: the renderer and its texture.
    bool throughRenderer_ = false;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
};

}  // namespace plimbo::platform
