// The game in its SDL window: start-up, the one-thread event loop, drawing, sound.
#pragma once

namespace plimbo::platform {

// Runs until the window closes; returns the process's exit status.
int RunGame();

}  // namespace plimbo::platform
