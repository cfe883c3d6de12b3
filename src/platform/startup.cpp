// The game's start, in the order it runs, with each trick it plays to reach its first frame
// sooner or to hold less memory:
//   - memory: large blocks mapped on their own (mallopt), so that pictures let go of give
//     their memory back; the built-in files' pages given back once read (madvise);
//   - no desktop, no game: without DISPLAY or WAYLAND_DISPLAY (or a driver named to SDL) it
//     says so and ends, rather than draw unseen into memory;
//   - the quit signals taken before SDL starts;
//   - while SDL starts, which spends most of its time waiting on the display, the screen's
//     size is asked of the X server, and the menu picture made at its scale and the sound
//     library read on threads of their own;
//   - SDL set up by hints, with only the subsystems the first frame needs; the game sets no
//     environment variable, and a player's own SDL_* variable wins over its hint; on a
//     Wayland session, Wayland on a HiDPI output, else XWayland where there is one;
//   - the window made borderless over the whole screen, where maximising puts it, in every
//     pixel of a HiDPI output, the scale chosen for those pixels.
// The event loop (game_loop.cpp) then draws the first frame before anything else.
#include "platform/startup.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "paint/picture_decode.h"
#include "platform/desktop/quit_signals.h"
#include "platform/desktop/screen_guess.h"
#include "platform/desktop/window_chores.h"
#include "platform/desktop/x_errors.h"
#include "platform/game_loop.h"
#include "raster/artwork_size.h"
#include "raster/scale.h"
#include "sound/sound_library_ahead.h"
#include "toolkit/bitmap.h"
#include "ui/artwork.h"
#include "ui/main_form.h"

namespace plimbo::platform {

namespace {

// Blocks of at least this size are mapped from the system on their own.
[[maybe_unused]] constexpr int kOwnMappingBytes = 256 << 10;

// SDL's video drivers that show nothing; it falls back to them when it finds no desktop.
bool ShowsNothing(const char* driver) {
    return driver != nullptr &&
           (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The player has named SDL's video driver (SDL_VIDEODRIVER): it is then used as it is.
bool DriverNamed() {
    return IsSet("SDL_VIDEODRIVER");
}

// On a Wayland session SDL is asked for Wayland first: only natively does the game draw every
// pixel of a HiDPI output, which XWayland doubles. At one pixel a point the picture is the same
// either way, and XWayland, where there is one (DISPLAY), shows it sooner (SDL's Wayland
// driver draws through OpenGL): the game goes back to it then. SDL's invisible driver comes
// last, as in SDL's own order, so that a session whose desktops are all gone is told apart
// (OnlyInvisibleDriver).
constexpr const char* kWaylandFirst = "wayland,x11,offscreen";
constexpr const char* kXFirst = "x11,wayland,offscreen";
bool WaylandSession() {
    return !DriverNamed() && IsSet("WAYLAND_DISPLAY");
}

// Whether SDL's first display has more pixels than points: its largest mode is the output's
// own, its bounds are in points.
bool HiDpiOutput() {
    SDL_DisplayMode largest{};
    SDL_Rect bounds{};
    return SDL_GetDisplayMode(0, 0, &largest) == 0 && SDL_GetDisplayBounds(0, &bounds) == 0 &&
           (largest.w > bounds.w || largest.h > bounds.h);
}

bool On(const char* driver) {
    const char* current = SDL_GetCurrentVideoDriver();
    return current != nullptr && SDL_strcasecmp(current, driver) == 0;
}

// Why the window could not be seen, before SDL starts: no desktop to show it on. Without
// this SDL would draw into memory, and the game run for ever, unseen.
std::string NoDesktop() {
    if (DriverNamed() || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return {};
    return "neither DISPLAY nor WAYLAND_DISPLAY is set, so there is no desktop to show the "
           "window on";
}

// Why no desktop can be reached, once the X server named in DISPLAY has not answered (no
// `screen` from it): nor can a Wayland one, with neither XDG_RUNTIME_DIR nor WAYLAND_DISPLAY
// to find it by. Said before SDL starts, whose Wayland library would first print a line of
// its own.
std::string NoDesktopReached(const std::optional<ScreenSize>& screen) {
    if (DriverNamed() || screen || IsSet("WAYLAND_DISPLAY") || IsSet("XDG_RUNTIME_DIR")) return {};
    const char* display = std::getenv("DISPLAY");
    return std::string("no desktop could be opened (DISPLAY=") +
           (display != nullptr ? display : "") +
           "), and without XDG_RUNTIME_DIR or WAYLAND_DISPLAY there is no Wayland desktop to try";
}

// The same once SDL has started: it found none of the desktops it was pointed at.
std::string OnlyInvisibleDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (DriverNamed() || !ShowsNothing(driver)) return {};
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return std::string("no desktop could be opened (") +
           (wayland != nullptr ? std::string("WAYLAND_DISPLAY=") + wayland + ", " : "") +
           "DISPLAY=" + (display != nullptr ? display : "") + "), only SDL's \"" + driver +
           "\" driver";
}

// SDL itself, started with only what the first frame needs: the game pads' subsystem starts
// after it (Pads), and the haptic and sensor subsystems would make SDL poll every millisecond.
class SdlSession {
  public:
    SdlSession() {
        const bool wayland = WaylandSession();
        if (wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, kWaylandFirst);
        // The application's title, under which the system lists it (sound mixers too).
        SDL_SetHint(SDL_HINT_APP_NAME, "Plimbo");
        // SDL holds the screensaver off from the start; the game does only while a game runs.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // The quit signals are the game's (QuitSignals).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ok_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0;
        if (ok_ && wayland && IsSet("DISPLAY") && On("wayland") && !HiDpiOutput()) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_SetHint(SDL_HINT_VIDEODRIVER, kXFirst);
            ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        }
        if (!ok_) {
            std::fprintf(stderr, "Plimbo: SDL_Init: %s\n", SDL_GetError());
            return;
        }
        // An X server's window framebuffer is SDL's own, backed by an OpenGL texture unless
        // told otherwise, which costs threads and CPU under a software GL. (SDL reads this when
        // the window's framebuffer is first asked for; Wayland has none, and the game draws
        // there through a renderer: video/framebuffer.h.)
        if (On("x11")) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    ~SdlSession() {
        if (ok_) SDL_Quit();
    }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    bool Ok() const { return ok_; }

  private:
    bool ok_ = false;
};

// The menu picture made at `scale` on a thread of its own from here on; nullptr if its files
// cannot be read, when it is made as any other picture (which says why).
std::unique_ptr<paint::PictureDecode> MenuAhead(raster::Scale scale) {
    try {
        const tk::Bitmap menu(artwork::Menu.AtOne, artwork::Menu.AtTwo, artwork::Menu.AtThree);
        return std::make_unique<paint::PictureDecode>(menu,
                                                      raster::ArtworkSize::Natural(menu, scale));
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

int RunGame() {
#ifdef __GLIBC__
    // Large blocks (the pictures' pixels, the sounds) come straight from the system and go
    // back to it when freed. Left to itself, glibc raises this threshold after the first such
    // block is freed and serves the next ones from its heap, where freed memory stays resident
    // (a picture let go and made again would then count twice).
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
#endif
    if (const std::string why = NoDesktop(); !why.empty()) {
        std::fprintf(stderr, "Plimbo: no display: %s\n", why.c_str());
        return 1;
    }
    // Before SDL starts, which then leaves the signals to it, and so ended after SDL: a
    // signal while SDL starts or ends is heard too.
    QuitSignals quitSignals;
    // The first frame's picture and the sound library are read on threads of their own while
    // SDL starts up: it spends most of that time waiting on the display. The picture is made
    // at the scale of the screen as the X server tells it; SDL's answer decides.
    std::optional<ScreenGuess> guess(std::in_place);
    const raster::Scale guessed =
        guess->Size() ? raster::ScaleFor(guess->Size()->width, guess->Size()->height)
                      : raster::Scale();
    if (const std::string why = NoDesktopReached(guess->Size()); !why.empty()) {
        std::fprintf(stderr, "Plimbo: no display: %s\n", why.c_str());
        return 1;
    }
    std::unique_ptr<paint::PictureDecode> menuAhead = MenuAhead(guessed);
    SoundLibraryAhead sounds(kSoundLibraryPath);
    SdlSession sdl;
    guess.reset();
    if (!sdl.Ok()) return 1;
    if (QuitSignals::Requested()) return 0;
    if (const std::string why = OnlyInvisibleDriver(); !why.empty()) {
        std::fprintf(stderr, "Plimbo: no display: %s\n", why.c_str());
        return 1;
    }
    if (On("x11")) LetEventsToGoneWindowsPass();
    const SDL_Rect screen = DisplayBounds();
    // Borderless, over the whole screen, where activation's maximising puts it (the window
    // code starts at its designed 790 x 623 and is maximised as ever): made at the designed
    // size, the window would show its first frame only after a round trip to the window
    // manager. Resizable, or window managers do not maximise it. In every pixel of a HiDPI
    // output (Wayland), not in points that the compositor doubles.
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window(
        SDL_CreateWindow("Plimbo", screen.x, screen.y, screen.w, screen.h,
                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI),
        &SDL_DestroyWindow);
    if (!window) {
        std::fprintf(stderr, "Plimbo: SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    // The scale is the screen's in pixels.
    const SDL_Point pixels = WindowPixels::Of(window.get()).Screen();
    const raster::Scale scale = raster::ScaleFor(pixels.x, pixels.y);
    if (scale != guessed) menuAhead.reset();  // drawn at another size
    // SDL turns text input on at start-up; the game wants text only in the name box.
    SDL_StopTextInput();
    try {
        return RunGameLoop(window.get(), scale, std::move(menuAhead), sounds, quitSignals);
    } catch (const std::exception& error) {
        // The window's own message boxes need the window and its loop, which are gone.
        std::fprintf(stderr, "Plimbo: %s\n", error.what());
        return 1;
    }
}

}  // namespace plimbo::platform
