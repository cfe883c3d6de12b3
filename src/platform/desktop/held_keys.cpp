#include "platform/desktop/held_keys.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#endif

namespace plimbo::platform {

#if defined(SDL_VIDEO_DRIVER_X11)
SDL_Scancode ScancodeOfKeysym(unsigned long symbol) {
    // A letter's own keysym (0x1000000 and its Unicode code point, as xmodmap gives a key for
    // a letter the layout lacks) has a name the X library makes anew each time it is asked,
    // "U0444", for the caller to free: SDL names no key so, and it is not asked.
    constexpr unsigned long kFirstUnicode = 0x01000100;
    constexpr unsigned long kLastUnicode = 0x0110ffff;
    if (symbol >= kFirstUnicode && symbol <= kLastUnicode) return SDL_SCANCODE_UNKNOWN;
    const char* name = symbol != NoSymbol ? XKeysymToString(symbol) : nullptr;
    return name != nullptr ? SDL_GetScancodeFromKey(SDL_GetKeyFromName(name))
                           : SDL_SCANCODE_UNKNOWN;
}

namespace {

// From an X key code to SDL's, by the key's name in the current layout.
SDL_Scancode ScancodeOf(Display* display, unsigned code) {
    return ScancodeOfKeysym(XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, 0));
}

}  // namespace
#endif

void HeldKeys::FocusGained([[maybe_unused]] SDL_Window* window) {
    held_.reset();
#if defined(SDL_VIDEO_DRIVER_X11)
    // Only an X server repeats keys itself; under Wayland SDL does, and only for keys
    // pressed in the window.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    char keys[32];  // one bit per X key code
    XQueryKeymap(info.info.x11.display, keys);
    for (unsigned code = 8; code < 256; ++code) {
        if ((keys[code / 8] & (1 << (code % 8))) == 0) continue;
        const SDL_Scancode key = ScancodeOf(info.info.x11.display, code);
        if (key != SDL_SCANCODE_UNKNOWN) held_[key] = true;
    }
#endif
}

void HeldKeys::SystemEvent([[maybe_unused]] const SDL_SysWMmsg* message) {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (held_.none() || message == nullptr || message->subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message->msg.x11.event;
    if (event.type != KeyRelease) return;
    const SDL_Scancode key = ScancodeOf(event.xkey.display, event.xkey.keycode);
    if (key != SDL_SCANCODE_UNKNOWN) held_[key] = false;
#endif
}

}  // namespace plimbo::platform
