// Keys already held down when the window gets the keyboard focus back. The X server goes on
// repeating such a key into the window as if it had been pressed there; the game ignores it
// until it has been let go, so a key pressed in another window never acts in this one.
#pragma once

#include <SDL.h>

#include <bitset>

namespace plimbo::platform {

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL's key for an X keysym, by the name both know ("Left", "p", "Escape"); unknown for one
// SDL has no name for.
SDL_Scancode ScancodeOfKeysym(unsigned long keysym);
#endif

class HeldKeys {
  public:
    // Asks SDL for the window system's own events: SDL drops the release of a key it never
    // saw pressed, and only the raw event tells that a held key has been let go.
    HeldKeys() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

    // The window has the focus again: asks the display server which keys are down now.
    void FocusGained(SDL_Window* window);
    // A raw event of the window system (SDL_SYSWMEVENT).
    void SystemEvent(const SDL_SysWMmsg* message);
    // Whether a key-down of this key is the player's press in this window.
    bool Counts(SDL_Scancode key) const { return !held_[key]; }
    void Released(SDL_Scancode key) { held_[key] = false; }

  private:
    std::bitset<SDL_NUM_SCANCODES> held_;
};

}  // namespace plimbo::platform
