// Physical keys to the game's virtual-key codes: the same key on every keyboard layout.
#pragma once

namespace plimbo::platform {

// The virtual-key code of a key by its SDL scancode, or 0 for a key the game does not know.
int VirtualKeyOf(int scancode);

}  // namespace plimbo::platform
