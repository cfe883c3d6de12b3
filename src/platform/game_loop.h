// The game in its SDL window: start-up, the one-thread event loop, drawing, sound.
#pragma once

namespace plimbo::platform {

// Runs until the window closes; returns the process's exit status.
int RunGame();

// Screen pixels to one window pixel on a screen of this size: the largest whole number s with
// 1024 s by 768 s on the screen, at least 1. The window is drawn at that scale.
int ScaleFor(int screenWidth, int screenHeight);

}  // namespace plimbo::platform
