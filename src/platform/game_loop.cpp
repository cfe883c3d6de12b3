#include "platform/game_loop.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mix/sound_library_ahead.h"
#include "pad/scene.h"
#include "platform/audio/sdl_audio.h"
#include "platform/held_keys.h"
#include "platform/keys.h"
#include "platform/pads.h"
#include "platform/quit_signals.h"
#include "platform/screen_guess.h"
#include "platform/session_bus.h"
#include "platform/video/painter.h"
#include "platform/x_errors.h"
#include "raster/scale.h"
#include "rules/random.h"
#include "scores/file_layer.h"
#include "sound/sound_library.h"
#include "toolkit/message_box.h"
#include "ui/artwork.h"
#include "ui/main_form.h"

// The bounds of the built-in files' section (toolkit/assets.h), from the linker.
extern "C" const unsigned char __start_plimbo_assets[];
extern "C" const unsigned char __stop_plimbo_assets[];

namespace plimbo::platform {

namespace {

// The built-in pictures and fonts are read from the program file as they are needed, and the
// system keeps in memory what was read and its neighbours (the PNG headers of every picture,
// their decoded files, the fonts' tables). Most is read once at start-up: it is given back
// then, and read again from the file, still in the system's cache, if it is needed again.
void GiveBackAssetPages() {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin =
        (reinterpret_cast<std::uintptr_t>(__start_plimbo_assets) + page - 1) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(__stop_plimbo_assets) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// Blocks of at least this size are mapped from the system on their own.
[[maybe_unused]] constexpr int kOwnMappingBytes = 256 << 10;

// What the first frame does not need waits until the window has been shown whole (its first
// exposure: under a window manager the first frame may go out before the window can be seen,
// and is shown again then), or this long after the first frame when no exposure comes.
constexpr std::uint64_t kExposureWait = 100;  // milliseconds

// A message box shows at most this much: a damaged high-score file can put a line of any
// length into its message.
constexpr std::size_t kMessageShown = 1000;  // bytes

std::string ShownText(const std::string& message) {
    if (message.size() <= kMessageShown) return message;
    std::size_t cut = kMessageShown;
    // Not inside a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80)
        --cut;
    return message.substr(0, cut) + "...";
}

// SDL's video drivers that show nothing; it falls back to them when it finds no desktop.
bool ShowsNothing(const char* driver) {
    return driver != nullptr &&
           (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

// The player has named SDL's video driver (SDL_VIDEODRIVER): it is then used as it is.
bool DriverNamed() {
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return named != nullptr && *named != '\0';
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Why the window could not be seen, before SDL starts: no desktop to show it on. Without
// this SDL would draw into memory, and the game run for ever, unseen.
std::string NoDesktop() {
    if (DriverNamed() || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return {};
    return "neither DISPLAY nor WAYLAND_DISPLAY is set, so there is no desktop to show the "
           "window on";
}

// The same once SDL has started: it found none of the desktops it was pointed at.
std::string OnlyInvisibleDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (DriverNamed() || !ShowsNothing(driver)) return {};
    const char* display = std::getenv("DISPLAY");
    return std::string("no desktop could be opened (DISPLAY=") +
           (display != nullptr ? display : "") + "), only SDL's \"" + driver + "\" driver";
}

// Why the window has no framebuffer to draw into.
std::string NoFramebuffer() {
    std::string why = std::string("the window cannot be drawn into (") + SDL_GetError() + ")";
    SDL_DisplayMode mode{};
    const int bits = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? SDL_BITSPERPIXEL(mode.format) : 0;
    if (bits > 0) why += ", on a screen of " + std::to_string(bits) + " bits a pixel";
    return why + "; the game draws on screens of 15 bits a pixel or more";
}

// SDL itself, started with only what the first frame needs: the game pads' subsystem starts
// after it (Pads), and the haptic and sensor subsystems would make SDL poll every millisecond.
class SdlSession {
  public:
    SdlSession() {
        // The OpenGL-backed window framebuffer costs threads and CPU under a software GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // The application's title, under which the system lists it (sound mixers too).
        SDL_SetHint(SDL_HINT_APP_NAME, "Plimbo");
        // SDL holds the screensaver off from the start; the game does only while a game runs.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // The quit signals are the game's (QuitSignals).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        ok_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) == 0;
        if (!ok_) std::fprintf(stderr, "Plimbo: SDL_Init: %s\n", SDL_GetError());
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

// The first screen's place and size; 1024 x 768 at (0, 0) when SDL cannot tell.
SDL_Rect DisplayBounds() {
    SDL_Rect display{0, 0, 1024, 768};
    if (SDL_GetDisplayBounds(0, &display) != 0) {
        std::fprintf(stderr, "Plimbo: SDL_GetDisplayBounds: %s\n", SDL_GetError());
        display = {0, 0, 1024, 768};
    }
    return display;
}

// The menu picture made at `scale` on a thread of its own from here on; nullptr if its files
// cannot be read, when it is made as any other picture (which says why).
std::unique_ptr<PictureDecode> MenuAhead(raster::Scale scale) {
    try {
        const tk::Bitmap menu(artwork::Menu.AtOne, artwork::Menu.AtTwo, artwork::Menu.AtThree);
        return std::make_unique<PictureDecode>(menu, raster::ArtworkSize::Natural(menu, scale));
    } catch (const std::exception&) {
        return nullptr;
    }
}

class GameLoop {
  public:
    GameLoop(SDL_Window* sdlWindow, raster::Scale scale, std::unique_ptr<PictureDecode> menuAhead,
             mix::SoundLibraryAhead& sounds)
        : sdlWindow_(sdlWindow), painter_(scale), scale_(scale), sounds_(sounds) {
        painter_.TakeDecoding(std::move(menuAhead));
    }
    ~GameLoop() {
        if (crossCursor_ != nullptr) SDL_FreeCursor(crossCursor_);
        if (arrowCursor_ != nullptr) SDL_FreeCursor(arrowCursor_);
    }
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    int Run() {
        start_ = SDL_GetTicks64();
        // The creation handler runs inside the constructor.
        form_.emplace(TFormServices{random_, audio_, files_});
        form_->TakeSoundLibraryFrom([this](TDGCSoundLib& into) { return sounds_.TakeInto(into); });
        // Making the form read every picture's header: nothing more of those files is needed
        // for the first frame but the menu picture's, which is being decoded.
        GiveBackAssetPages();
        tk::Window& window = form_->window;
        // The window sees the screen in its own pixels and lays itself out unchanged.
        const SDL_Rect display = DisplayBounds();
        window.SetScreenSize(scale_.WindowSize(display.w), scale_.WindowSize(display.h));
        // The menu picture is all of the first frame: at 1x it is being decoded since the
        // start, at other scales it is made from here on while the activation makes the
        // sounds ready.
        painter_.StartDecoding(form_->Img0.GetPicture());
        // The window is shown and mapped once created: it becomes active now.
        Deliver([&] { window.Activate(); });
        // The first frame goes out before anything is read from the desktop: the first look
        // at its events alone takes SDL milliseconds.
        if (!Ended()) DrawIfNeeded();

        while (!Ended()) {
            pads_.Read(Now());
            SDL_Event event;
            while (!Ended() && SDL_PollEvent(&event))
                Handle(event);
            if (Ended()) break;
            pads_.Repeat(Now());
            DeliverPads();
            if (Ended()) break;
            // A message box holds the game's time still until it is dismissed.
            if (!box_) Deliver([&] { window.GetTimers().RunDue(Now()); });
            if (Ended()) break;
            DrawIfNeeded();
            if (Ended()) break;
            if (!afterFirstFrameDone_ && (shownWhole_ || Now() >= firstFrameAt_ + kExposureWait)) {
                afterFirstFrameDone_ = true;
                AfterFirstFrame();
                if (Ended()) break;
            }
            if (SDL_WaitEventTimeout(&event, Timeout())) Handle(event);
        }
        return status_;
    }

  private:
    std::uint64_t Now() const { return SDL_GetTicks64() - start_; }

    // A window closed under a message box ends once the box is dismissed.
    bool Ended() const {
        return quit_ || QuitSignals::Requested() || (form_->window.Closed() && !box_);
    }

    // Milliseconds until the next timer falls due (or the work after the first frame, or the
    // pads); -1 (wait for an event) when none will.
    int Timeout() const {
        constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
        // A message box holds the timers still.
        std::uint64_t due = box_ ? kNever : form_->window.GetTimers().NextDue().value_or(kNever);
        if (!afterFirstFrameDone_) due = std::min(due, firstFrameAt_ + kExposureWait);
        // The pads are read under a message box too: it takes their presses.
        due = std::min(due, pads_.NextDue().value_or(kNever));
        if (due == kNever) return -1;
        const std::uint64_t now = Now();
        if (due <= now) return 0;
        return static_cast<int>(std::min<std::uint64_t>(due - now, 1u << 30));
    }

    void Handle(const SDL_Event& event) {
        tk::Window& window = form_->window;
        if (pads_.Handle(event, Now())) {
            DeliverPads();
            return;
        }
        switch (event.type) {
            case SDL_QUIT:
                quit_ = true;
                return;
            case SDL_WINDOWEVENT:
                HandleWindowEvent(event.window);
                break;
            case SDL_KEYDOWN:
                if (!heldKeys_.Counts(event.key.keysym.scancode)) break;
                if (box_) {
                    // A key held from before the box came up does not dismiss it unread.
                    if (event.key.repeat == 0)
                        ToBox([&] { box_->KeyDown(VirtualKeyOf(event.key.keysym.scancode)); });
                    break;
                }
                // Auto-repeats count as key-downs too.
                if (const int key = VirtualKeyOf(event.key.keysym.scancode); key != 0) {
                    Deliver([&] { window.KeyDown(key, true); });
                }
                break;
            case SDL_KEYUP:
                heldKeys_.Released(event.key.keysym.scancode);
                break;
            case SDL_SYSWMEVENT:
                heldKeys_.SystemEvent(event.syswm.msg);
                break;
            case SDL_TEXTINPUT:
                if (!box_) Deliver([&] { window.TypeText(event.text.text); });
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                if (box_) {
                    ToBox([&] {
                        box_->Click(scale_.ToWindow(event.button.x),
                                    scale_.ToWindow(event.button.y));
                    });
                } else {
                    Deliver([&] {
                        window.Click(scale_.ToWindow(event.button.x),
                                     scale_.ToWindow(event.button.y));
                    });
                }
                break;
            case SDL_MOUSEMOTION:
                ShowPointer(scale_.ToWindow(event.motion.x), scale_.ToWindow(event.motion.y));
                break;
            default:
                return;
        }
    }

    void HandleWindowEvent(const SDL_WindowEvent& event) {
        tk::Window& window = form_->window;
        switch (event.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // SDL makes the window a new framebuffer, which holds none of the last frame.
                painter_.RedrawAll();
                exposed_ = true;
                const int width = scale_.WindowSize(event.data1);
                const int height = scale_.WindowSize(event.data2);
                if (width != window.Width() || height != window.Height()) {
                    Deliver([&] { window.Resize(width, height); });
                    if (box_) box_->Centre();
                }
                break;
            }
            case SDL_WINDOWEVENT_EXPOSED:
                exposed_ = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                heldKeys_.FocusGained(sdlWindow_);
                Deliver([&] { window.Activate(); });
                break;
            case SDL_WINDOWEVENT_SHOWN:
                Deliver([&] { window.Activate(); });
                break;
            // The player has gone to another window, or put this one away.
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
                Deliver([&] { window.Deactivate(); });
                break;
            default:
                break;
        }
    }

    // Runs one handler, then carries out what it asked of the platform. An error that a
    // handler does not catch shows its text; the program goes on.
    template <class Step>
    void Deliver(Step&& step) {
        tk::Window& window = form_->window;
        try {
            step();
        } catch (const std::exception& error) {
            window.ShowMessage(error.what());
        }
        if (window.TakeMaximiseRequest()) Maximise();
        for (std::string& message : window.TakeMessages())
            messages_.push_back(std::move(message));
        if (!box_) ShowNextMessage();
        Chores();
    }

    // What the pads did: each press goes where the same key from the keyboard goes, and a pad
    // pulled out is as if the player had left the window.
    void DeliverPads() {
        tk::Window& window = form_->window;
        for (const Pads::Input& input : pads_.Take()) {
            const pad::Action& action = input.action;
            if (input.lost) {
                Deliver([&] { window.Deactivate(); });
            } else if (box_) {
                if (action.key != 0) ToBox([&] { box_->KeyDown(action.key); });
            } else if (action.key != 0) {
                Deliver([&] { window.KeyDown(action.key, true); });
            } else {
                Deliver([&] { window.TypeText(action.text); });
            }
        }
    }

    // A step the message box on view takes; once it is dismissed, the next message shows.
    template <class Step>
    void ToBox(Step&& step) {
        step();
        if (box_->Dismissed()) ShowNextMessage();
        Chores();
    }

    // Modal message boxes are drawn in the window itself, one at a time, in the order the
    // handlers asked for them: the event loop goes on meanwhile, so that the window is drawn
    // and a quit signal is heard.
    void ShowNextMessage() {
        box_.reset();
        if (messages_.empty()) return;
        box_.emplace(form_->window, ShownText(messages_.front()), painter_.Metrics());
        messages_.pop_front();
    }

    // What the platform keeps in step with the window after each step.
    void Chores() {
        tk::Window& window = form_->window;
        // The desktop may blank the screen, except while a game runs.
        const bool screensaver = !form_->GameRunning();
        if (screensaver != (SDL_IsScreenSaverEnabled() == SDL_TRUE)) {
            screensaver ? SDL_EnableScreenSaver() : SDL_DisableScreenSaver();
        }
        // Text flows only while an edit box has the focus.
        const bool typing = dynamic_cast<const tk::EditBox*>(window.Focus()) != nullptr;
        if (typing != (SDL_IsTextInputActive() == SDL_TRUE)) {
            typing ? SDL_StartTextInput() : SDL_StopTextInput();
        }
    }

    // A cross over the components marked for it, the usual arrow elsewhere.
    void ShowPointer(int x, int y) {
        const tk::Component* under = form_->window.ComponentAt(x, y);
        const bool cross = under != nullptr && under->crossPointer;
        SDL_Cursor*& cursor = cross ? crossCursor_ : arrowCursor_;
        if (cursor == nullptr) {
            cursor = SDL_CreateSystemCursor(cross ? SDL_SYSTEM_CURSOR_CROSSHAIR
                                                  : SDL_SYSTEM_CURSOR_ARROW);
        }
        if (cursor != nullptr && SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
    }

    // The icon's pixels of its bottom-left pixel's colour are see-through.
    void SetIcon(const tk::Image& icon) {
        if (!icon) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, icon->Width(), icon->Height(), 32,
                                                              SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr) return;
        const tk::Rgb key = icon->KeyColour();
        for (int y = 0; y < icon->Height(); ++y) {
            auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < icon->Width(); ++x) {
                const tk::Rgb pixel = icon->At(x, y);
                row[4 * x] = pixel.r;
                row[4 * x + 1] = pixel.g;
                row[4 * x + 2] = pixel.b;
                row[4 * x + 3] = pixel == key ? 0 : 255;
            }
        }
        SDL_SetWindowIcon(sdlWindow_, surface);
        SDL_FreeSurface(surface);
    }

    // The real window is made over the whole screen, so activation's maximising finds it
    // there already: it is drawn at once, and the window manager is told it is maximised only
    // once the first frame is on the screen, so that the frame never waits for its answer.
    void Maximise() {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(sdlWindow_, &width, &height);
        const SDL_Rect display = DisplayBounds();
        if (!firstFrameDrawn_ && width == display.w && height == display.h) {
            maximiseAfterFirstFrame_ = true;
            return;
        }
        SDL_MaximizeWindow(sdlWindow_);
        int newWidth = 0;
        int newHeight = 0;
        SDL_GetWindowSize(sdlWindow_, &newWidth, &newHeight);
        if (newWidth != width || newHeight != height) return;
        // No window manager (or one that ignores the request), and SDL's maximised flag
        // cannot be trusted: cover the screen ourselves.
        SDL_SetWindowPosition(sdlWindow_, display.x, display.y);
        SDL_SetWindowSize(sdlWindow_, display.w, display.h);
    }

    void DrawIfNeeded() {
        tk::Window& window = form_->window;
        if (!window.NeedsRedraw() && !exposed_) return;
        // Shown again unchanged, the frame goes out as the window's framebuffer still holds it;
        // that fails when SDL has let go of the framebuffer (a new size), and it is drawn anew.
        if (window.NeedsRedraw() || SDL_UpdateWindowSurface(sdlWindow_) != 0) {
            SDL_Surface* framebuffer = SDL_GetWindowSurface(sdlWindow_);
            if (framebuffer == nullptr) {
                // Nothing can be shown (SDL has no framebuffer for an 8-bit display, for one):
                // the game ends rather than run unseen.
                std::fprintf(stderr, "Plimbo: no display: %s\n", NoFramebuffer().c_str());
                quit_ = true;
                status_ = 1;
                return;
            }
            if (exposed_) painter_.RedrawAll();
            painter_.Paint(window, framebuffer);
            Present(painter_.Changed());
            window.Drawn();
        }
        if (exposed_ && firstFrameDrawn_) shownWhole_ = true;
        exposed_ = false;
        if (!firstFrameDrawn_) {
            firstFrameDrawn_ = true;
            firstFrameAt_ = Now();
        }
    }

    // Only what changed goes to the screen: all of it is 3 MiB to copy at 1x.
    void Present(const std::vector<SDL_Rect>& changed) {
        if (changed.empty()) return;
        if (SDL_UpdateWindowSurfaceRects(sdlWindow_, changed.data(),
                                         static_cast<int>(changed.size())) != 0) {
            // The framebuffer went with a change of size: the next frame is drawn whole.
            painter_.RedrawAll();
            exposed_ = true;
        }
    }

    // What the first frame does not need.
    void AfterFirstFrame() {
        if (maximiseAfterFirstFrame_) SDL_MaximizeWindow(sdlWindow_);
        maximiseAfterFirstFrame_ = false;
        SetIcon(form_->window.Icon());
        // The music the activation started plays from its beginning once the device is open.
        audio_.Open();
        // The high-score table, the menu's F2, made ready: its picture and texts would
        // otherwise take milliseconds at the first press.
        painter_.MakeSurfacesFor(form_->HighPanel);
        GiveBackAssetPages();
        // Game pads: SDL takes milliseconds to look for them.
        pads_.Start(DesktopRepeat(sdlWindow_), [this] {
            const bool focused = (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_INPUT_FOCUS) != 0;
            return pad::SceneOf(form_->window, form_->PanelIntro, focused, form_->GameRunning());
        });
    }

    SDL_Window* sdlWindow_;
    SDL_Cursor* crossCursor_ = nullptr;
    SDL_Cursor* arrowCursor_ = nullptr;
    Painter painter_;
    raster::Scale scale_;
    mix::SoundLibraryAhead& sounds_;
    TClockRandom random_;
    SdlAudio audio_;
    TPosixFileLayer files_;
    HeldKeys heldKeys_;
    Pads pads_;
    std::optional<TMainForm> form_;
    std::uint64_t start_ = 0;
    std::deque<std::string> messages_;  // those waiting behind the one on view
    std::optional<tk::MessageBox> box_;
    bool exposed_ = false;
    bool quit_ = false;
    int status_ = 0;  // the process's, once the loop ends
    bool firstFrameDrawn_ = false;
    std::uint64_t firstFrameAt_ = 0;
    bool shownWhole_ = false;  // exposed since the first frame, and shown
    bool afterFirstFrameDone_ = false;
    bool maximiseAfterFirstFrame_ = false;
};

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
    NameTheSessionBus();
    // The first frame's picture and the sound library are read on threads of their own while
    // SDL starts up: it spends most of that time waiting on the display. The picture is made
    // at the scale of the screen as the X server tells it; SDL's answer decides.
    std::optional<ScreenGuess> guess(std::in_place);
    const raster::Scale guessed =
        guess->Size() ? raster::ScaleFor(guess->Size()->width, guess->Size()->height)
                      : raster::Scale();
    std::unique_ptr<PictureDecode> menuAhead = MenuAhead(guessed);
    mix::SoundLibraryAhead sounds(kSoundLibraryPath);
    SdlSession sdl;
    guess.reset();
    if (!sdl.Ok()) return 1;
    if (QuitSignals::Requested()) return 0;
    if (const std::string why = OnlyInvisibleDriver(); !why.empty()) {
        std::fprintf(stderr, "Plimbo: no display: %s\n", why.c_str());
        return 1;
    }
    if (SDL_strcasecmp(SDL_GetCurrentVideoDriver(), "x11") == 0) LetEventsToGoneWindowsPass();
    const SDL_Rect screen = DisplayBounds();
    const raster::Scale scale = raster::ScaleFor(screen.w, screen.h);
    if (scale != guessed) menuAhead.reset();  // drawn at another size
    // Borderless, over the whole screen, where activation's maximising puts it (the window
    // code starts at its designed 790 x 623 and is maximised as ever): made at the designed
    // size, the window would show its first frame only after a round trip to the window
    // manager. Resizable, or window managers do not maximise it.
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window(
        SDL_CreateWindow("Plimbo", screen.x, screen.y, screen.w, screen.h,
                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE),
        &SDL_DestroyWindow);
    if (!window) {
        std::fprintf(stderr, "Plimbo: SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    // SDL turns text input on at start-up; the game wants text only in the name box.
    SDL_StopTextInput();
    try {
        GameLoop loop(window.get(), scale, std::move(menuAhead), sounds);
        return loop.Run();
    } catch (const std::exception& error) {
        // The window's own message boxes need the window and its loop, which are gone.
        std::fprintf(stderr, "Plimbo: %s\n", error.what());
        return 1;
    }
}

}  // namespace plimbo::platform
