// What the platform does to the real window on the form's behalf: the pointer's shape, the
// icon, maximising, and the screensaver and text input kept in step with the form.
#pragma once

#include <SDL.h>

#include "toolkit/bitmap.h"
#include "toolkit/window.h"

namespace plimbo::platform {

// The first screen's place and size; 1024 x 768 at (0, 0) when SDL cannot tell.
SDL_Rect DisplayBounds();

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
