/*
 * Translates SDL scancodes into the toolkit's key codes and reads the X server's auto-repeat
 * settings through the window's own display connection. The two functions share no state. Without
 * an X11 window, the repeat query returns a default-made RepeatTiming.
 */
#include "platform/desktop/keys.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#endif

#include "toolkit/window.h"

namespace plimbo::platform {

int VirtualKeyOf(int scancode) {
    namespace vk = tk::vk;
    // Letters and digits by position, as their capitals' and digits' codes.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return 'A' + (scancode - SDL_SCANCODE_A);
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        // SDL_SCANCODE_3 lies two past SDL_SCANCODE_1, so it gives '1' + 2 = '3'.
        return '1' + (scancode - SDL_SCANCODE_1);
    }
    switch (scancode) {
        // SDL numbers 0 after 9, but '0' comes before '1' as a character: the sum above would give
        // ':'.
        case SDL_SCANCODE_0:
            return '0';
        case SDL_SCANCODE_F1:
            return vk::kF1;
        case SDL_SCANCODE_F2:
            return vk::kF2;
        case SDL_SCANCODE_ESCAPE:
            return vk::kEscape;
        case SDL_SCANCODE_LEFT:
            return vk::kLeft;
        case SDL_SCANCODE_UP:
            return vk::kUp;
        case SDL_SCANCODE_RIGHT:
            return vk::kRight;
        case SDL_SCANCODE_DOWN:
            return vk::kDown;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return vk::kReturn;
        case SDL_SCANCODE_SPACE:
            return vk::kSpace;
        case SDL_SCANCODE_BACKSPACE:
            return vk::kBack;
        default:
            return 0;
    }
}

pad::RepeatTiming DesktopRepeat([[maybe_unused]] SDL_Window* window) {
    pad::RepeatTiming timing;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the version is filled in first.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return timing;
    }
    Display* display = info.info.x11.display;
    unsigned delay = 0;
    unsigned interval = 0;
    // Delay and interval, in milliseconds, are replaced together or not at all; a zero interval
    // keeps the defaults.
    if (XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval) && interval > 0) {
        timing.delay = delay;
        timing.interval = interval;
    }
    XKeyboardState keyboard;
    XGetKeyboardControl(display, &keyboard);
    // Asked separately, so the on/off switch is read even when the rate is not.
    timing.on = keyboard.global_auto_repeat == AutoRepeatModeOn;
#endif
    return timing;
}

}  // namespace plimbo::platform
