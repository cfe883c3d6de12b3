// Where a pad's press goes, read from the window as the keyboard's keys find their way: a
// message box first, then the holder of the keyboard focus, then the menu or the game.
#pragma once

#include "pad/mapping.h"
#include "toolkit/window.h"

namespace plimbo::pad {

// `menu`: the menu screen's panel, shown while the menu is; `focused`: the window has the
// desktop's keyboard focus; `playing`: a game runs and is not paused. The scene's name views
// the name box's text: it holds until the box changes.
Scene SceneOf(const tk::Window& window, const tk::Component& menu, bool focused, bool playing);

}  // namespace plimbo::pad
