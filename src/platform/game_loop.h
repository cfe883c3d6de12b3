// The game's event loop in its SDL window: events to the form, the form's steps carried out,
// its frames drawn and presented, and what the first frame does not need done after it.
#pragma once

#include <SDL.h>

#include <memory>

#include "raster/scale.h"

namespace plimbo {
class SoundLibraryAhead;
}
namespace plimbo::paint {
class PictureDecode;
}

namespace plimbo::platform {

class QuitSignals;

// Runs the game in `sdlWindow`, drawn at `scale`, until it ends; returns the process's exit
// status. `menuAhead`: the menu picture being made at `scale`, or nullptr; `sounds`: the sound
// library being read; `signals`: told of the high-score table's saves.
int RunGameLoop(SDL_Window* sdlWindow, raster::Scale scale,
                std::unique_ptr<paint::PictureDecode> menuAhead, SoundLibraryAhead& sounds,
                QuitSignals& signals);

}  // namespace plimbo::platform
