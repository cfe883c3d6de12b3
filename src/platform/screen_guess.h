// The size of the screen the game's window will open on, asked of the X server before SDL
// starts, so that the first frame's picture can be made at the screen's scale while SDL starts
// up. Only a guess: what SDL reports once it has started decides.
#pragma once

#include <optional>

namespace plimbo::platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// The first of SDL's displays as the X server tells it: the primary monitor, else the first
// one lit, else the whole screen. Nothing when there is no X display to ask.
std::optional<ScreenSize> GuessScreenSize();

}  // namespace plimbo::platform
