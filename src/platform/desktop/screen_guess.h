// The size of the screen the game's window will open on, asked of the X server before SDL
// starts, so that the first frame's picture can be made at the screen's scale while SDL starts
// up. Only a guess: what SDL reports once it has started decides. And the screen's changes of
// size while the game runs (a laptop docked, a resolution changed), which SDL does not tell.
#pragma once

#include <memory>
#include <optional>

struct _XDisplay;
union _XEvent;

namespace plimbo::platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct ScreenBounds {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenBounds&, const ScreenBounds&) = default;
};

// The first of SDL's displays as the X server tells it: the primary monitor, else the first
// one lit, else the whole screen.
ScreenBounds FirstDisplay(_XDisplay* display);

// The X server's word that its screen has changed size (its root window's), from the events
// SDL passes on (SDL_SYSWMEVENT): SDL keeps the displays it found at the start.
class ScreenChanges {
  public:
    explicit ScreenChanges(_XDisplay* display);
    // The first display's place and size as they are now, for an event that tells of a change
    // of the screen's size (maybe to the size it had); nothing for any other.
    std::optional<ScreenBounds> Take(_XEvent& event);

  private:
    _XDisplay* display_;
};

class ScreenGuess {
  public:
    // Asks at once: the first of SDL's displays as the X server tells it, the primary monitor,
    // else the first one lit, else the whole screen. Nothing when there is no X display.
    ScreenGuess();
    // Lets go of the connection to the X server. Keep it until SDL has made its own: a server
    // whose last client goes starts afresh, and refuses SDL while it does.
    ~ScreenGuess();
    ScreenGuess(const ScreenGuess&) = delete;
    ScreenGuess& operator=(const ScreenGuess&) = delete;

    const std::optional<ScreenSize>& Size() const { return size_; }

  private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::optional<ScreenSize> size_;
};

}  // namespace plimbo::platform
