// What the platform does to the real window on the form's behalf: the pointer's shape, the
// icon, maximising, and the screensaver and text input kept in step with the form.
#pragma once

#include <SDL.h>

#include "toolkit/bitmap.h"
#include "toolkit/window.h"

namespace plimbo::platform {

// The first screen's place and size, in points; 1024 x 768 at (0, 0) when SDL cannot tell.
SDL_Rect DisplayBounds();

// SDL gives the window's place and size, the screen's and the mouse's in points. On a HiDPI
// output under Wayland a point is several of the window's pixels, in which the game draws;
// elsewhere one.
struct WindowPixels {
    SDL_Point points{1, 1};  // the window's size in points
    SDL_Point pixels{1, 1};  // and in pixels

    static WindowPixels Of(SDL_Window* window);
    // The pixel at the middle of point `x` (or `y`): mouse positions.
    int X(int x) const { return Inside(x, points.x, pixels.x); }
    int Y(int y) const { return Inside(y, points.y, pixels.y); }
    // The first screen's size in pixels.
    SDL_Point Screen() const;

  private:
    static int Inside(int point, int points, int pixels) {
        return static_cast<int>((2LL * point + 1) * pixels / (2LL * points));
    }
};

class WindowChores {
  public:
    explicit WindowChores(SDL_Window* sdlWindow)
        : sdlWindow_(sdlWindow), screen_(DisplayBounds()) {}
    ~WindowChores();
    WindowChores(const WindowChores&) = delete;
    WindowChores& operator=(const WindowChores&) = delete;

    // A cross over the components marked for it, the usual arrow elsewhere; (x, y) in the
    // window's own pixels.
    void ShowPointer(const tk::Window& window, int x, int y);
    // The icon's pixels of its bottom-left pixel's colour are see-through.
    void SetIcon(const tk::Image& icon);
    // The first screen's place and size are now `screen` (SDL keeps those it found at the
    // start); the window is to fill it.
    void SetScreen(const SDL_Rect& screen) { screen_ = screen; }
    void FillScreen();
    // The window asked to be maximised. `firstFrameOut`: the first frame is on the screen.
    void Maximise(bool firstFrameOut);
    // The maximising that waited for the first frame, if one did.
    void MaximiseWaiting();
    // What the platform keeps in step with the window after each step: the desktop may blank
    // the screen unless `gameRunning`, and text flows only while `typing` into an edit box.
    void KeepInStep(bool gameRunning, bool typing);

  private:
    SDL_Window* sdlWindow_;
    SDL_Rect screen_;
    SDL_Cursor* crossCursor_ = nullptr;
    SDL_Cursor* arrowCursor_ = nullptr;
    bool maximiseWaiting_ = false;  // told the window manager once the first frame is out
};

}  // namespace plimbo::platform
