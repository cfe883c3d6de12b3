// The desktop's keys: physical keys to the game's virtual-key codes (the same key on every
// keyboard layout), and how the desktop repeats a held key.
#pragma once

#include <SDL.h>

#include "pad/pad_keys.h"

namespace plimbo::platform {

// The virtual-key code of a key by its SDL scancode, or 0 for a key the game does not know.
int VirtualKeyOf(int scancode);

// How the desktop repeats a held key: the pads repeat a held direction the same way. The X
// server's own defaults when the desktop does not say.
pad::RepeatTiming DesktopRepeat(SDL_Window* window);

}  // namespace plimbo::platform
