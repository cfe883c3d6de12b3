// The size of the screen the game's window will open on, asked of the X server before SDL
// starts, so that the first frame's picture can be made at the screen's scale while SDL starts
// up. Only a guess: what SDL reports once it has started decides.
#pragma once

#include <memory>
#include <optional>

namespace plimbo::platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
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
