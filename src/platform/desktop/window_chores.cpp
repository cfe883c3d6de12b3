#include "platform/desktop/window_chores.h"

#include <cstdint>
#include <cstdio>

#include "toolkit/component.h"

namespace plimbo::platform {

SDL_Rect DisplayBounds() {
    SDL_Rect display{0, 0, 1024, 768};
    if (SDL_GetDisplayBounds(0, &display) != 0) {
        std::fprintf(stderr, "Plimbo: SDL_GetDisplayBounds: %s\n", SDL_GetError());
        display = {0, 0, 1024, 768};
    }
    return display;
}

WindowPixels WindowPixels::Of(SDL_Window* window) {
    WindowPixels size;
    SDL_GetWindowSize(window, &size.points.x, &size.points.y);
    SDL_GetWindowSizeInPixels(window, &size.pixels.x, &size.pixels.y);
    // A window not yet sized counts one pixel a point.
    if (size.points.x <= 0 || size.points.y <= 0 || size.pixels.x <= 0 || size.pixels.y <= 0)
        size = {};
    return size;
}

SDL_Point WindowPixels::Screen() const {
    const SDL_Rect display = DisplayBounds();
    return {static_cast<int>(1LL * display.w * pixels.x / points.x),
            static_cast<int>(1LL * display.h * pixels.y / points.y)};
}

WindowChores::~WindowChores() {
    if (crossCursor_ != nullptr) SDL_FreeCursor(crossCursor_);
    if (arrowCursor_ != nullptr) SDL_FreeCursor(arrowCursor_);
}

void WindowChores::ShowPointer(const tk::Window& window, int x, int y) {
    const tk::Component* under = window.ComponentAt(x, y);
    const bool cross = under != nullptr && under->crossPointer;
    SDL_Cursor*& cursor = cross ? crossCursor_ : arrowCursor_;
    if (cursor == nullptr) {
        cursor =
            SDL_CreateSystemCursor(cross ? SDL_SYSTEM_CURSOR_CROSSHAIR : SDL_SYSTEM_CURSOR_ARROW);
    }
    if (cursor != nullptr && SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
}

void WindowChores::SetIcon(const tk::Image& icon) {
    if (!icon) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon->Width(), icon->Height(), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    const tk::Rgb key = icon->KeyColour();
    for (int y = 0; y < icon->Height(); ++y) {
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < icon->Width(); ++x) {
            const tk::Rgb pixel = icon->At(x, y);
            row[4 * x] = pixel.r;
            row[4 * x + 1] = pixel.g;
            row[4 * x + 2] = pixel.b;
            row[4 * x + 3] = pixel == key ? 0 : 255;
        }
    }
    SDL_SetWindowIcon(sdlWindow_, surface);
    SDL_FreeSurface(surface);
}

// The real window is made over the whole screen, so activation's maximising finds it there
// already: it is drawn at once, and the window manager is told it is maximised only once the
// first frame is on the screen, so that the frame never waits for its answer.
void WindowChores::Maximise(bool firstFrameOut) {
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdlWindow_, &width, &height);
    if (!firstFrameOut && width == screen_.w && height == screen_.h) {
        maximiseWaiting_ = true;
        return;
    }
    SDL_MaximizeWindow(sdlWindow_);
    int newWidth = 0;
    int newHeight = 0;
    SDL_GetWindowSize(sdlWindow_, &newWidth, &newHeight);
    if (newWidth != width || newHeight != height) return;
    // No window manager (or one that ignores the request), and SDL's maximised flag cannot be
    // trusted: cover the screen ourselves.
    FillScreen();
}

void WindowChores::FillScreen() {
    SDL_SetWindowPosition(sdlWindow_, screen_.x, screen_.y);
    SDL_SetWindowSize(sdlWindow_, screen_.w, screen_.h);
}

void WindowChores::MaximiseWaiting() {
    if (maximiseWaiting_) SDL_MaximizeWindow(sdlWindow_);
    maximiseWaiting_ = false;
}

void WindowChores::KeepInStep(bool gameRunning, bool typing) {
    // The desktop may blank the screen, except while a game runs.
    const bool screensaver = !gameRunning;
    if (screensaver != (SDL_IsScreenSaverEnabled() == SDL_TRUE)) {
        screensaver ? SDL_EnableScreenSaver() : SDL_DisableScreenSaver();
    }
    // Text flows only while an edit box has the focus.
    if (typing != (SDL_IsTextInputActive() == SDL_TRUE)) {
        typing ? SDL_StartTextInput() : SDL_StopTextInput();
    }
}

}  // namespace plimbo::platform
