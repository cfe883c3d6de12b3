// The game's start: the process set up, SDL started with the first frame's work done beside
// it, the window made; then the event loop (game_loop.h) runs the game.
#pragma once

namespace plimbo::platform {

// Runs until the window closes; returns the process's exit status.
int RunGame();

}  // namespace plimbo::platform
