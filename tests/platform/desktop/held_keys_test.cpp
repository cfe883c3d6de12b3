// The keys held when the window gets the focus back are found by their names, which X and SDL
// share. A letter's own keysym, whose name the X library would make anew and leave to the
// caller (LeakSanitizer counts it), is not asked for one.
#include "platform/desktop/held_keys.h"

#include <gtest/gtest.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/X.h>
#include <X11/keysym.h>

namespace plimbo::platform {
namespace {

TEST(HeldKeys, KeysymsAreSdlsKeysByTheirNames) {
    // SDL's keys by their names: its keyboard's own map, which its video starts with.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const struct {
        unsigned long keysym;
        SDL_Scancode key;
    } cases[] = {
        {XK_Left, SDL_SCANCODE_LEFT},      {XK_p, SDL_SCANCODE_P},
        {XK_Escape, SDL_SCANCODE_ESCAPE},  {XK_space, SDL_SCANCODE_SPACE},
        {XK_eacute, SDL_SCANCODE_UNKNOWN},  // no SDL key of that name
        {0x1000444, SDL_SCANCODE_UNKNOWN},  // the letter's own keysym, as xmodmap gives it
        {0x10fffff, SDL_SCANCODE_UNKNOWN},  // the last of them
        {0x1000100, SDL_SCANCODE_UNKNOWN},  // the first
        {NoSymbol, SDL_SCANCODE_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScancodeOfKeysym(c.keysym), c.key) << std::hex << "keysym 0x" << c.keysym;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
}

}  // namespace
}  // namespace plimbo::platform
#endif
