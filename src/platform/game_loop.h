// The game in its SDL window: start-up, the one-thread event loop, drawing, sound.
#pragma once

#include <functional>

namespace plimbo::platform {

struct RunOptions {
    // Called once, right after the first frame has gone to the screen.
    std::function<void()> onFirstFrame;
    // Ends the loop after the first frame (start-up measurements).
    bool stopAfterFirstFrame = false;
};

// Runs until the window closes; returns the process's exit status.
int RunGame(const RunOptions& options = {});

// Screen pixels to one window pixel on a screen of this size: the largest whole number s with
// 1024 s by 768 s on the screen, at least 1. The window is drawn at that scale.
int ScaleFor(int screenWidth, int screenHeight);

}  // namespace plimbo::platform
