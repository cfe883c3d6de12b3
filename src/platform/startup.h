// The game's start: the process set up, SDL started with the first frame's work done beside
// it, the window made; then the event loop (game_loop.h) runs the game.
#pragma once

namespace plimbo::platform {

// Runs until the window closes; returns the process's exit status.
int RunGame();

// Lets go of the pages of the built-in pictures and fonts read so far (a start-up trick for
// memory, explained where it is defined). Any time: what is needed again is read again.
void GiveBackAssetPages();

}  // namespace plimbo::platform
