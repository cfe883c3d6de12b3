#include "platform/game_loop.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pad/scene.h"
#include "paint/painter.h"
#include "platform/audio/sdl_audio.h"
#include "platform/desktop/held_keys.h"
#include "platform/desktop/keys.h"
#include "platform/desktop/pads.h"
#include "platform/desktop/quit_signals.h"
#include "platform/desktop/screen_guess.h"
#include "platform/desktop/window_chores.h"
#include "platform/startup.h"
#include "platform/video/framebuffer.h"
#include "rules/random.h"
#include "scores/file_layer.h"
#include "sound/sound_library_ahead.h"
#include "toolkit/assets.h"
#include "toolkit/input.h"
#include "toolkit/message_box.h"
#include "ui/main_form.h"

namespace plimbo::platform {

namespace {

// What the first frame does not need waits until the window has been shown whole (its first
// exposure: under a window manager the first frame may go out before the window can be seen,
// and is shown again then), or this long after the first frame when no exposure comes.
constexpr std::uint64_t kExposureWait = 100;  // milliseconds

// How far the first frame has gone.
enum class FirstFrame {
    kToDraw,      // not drawn yet
    kDrawn,       // drawn, not yet shown whole: waits for an exposure or kExposureWait
    kShownWhole,  // exposed since it was drawn, and shown: what it did not need is due
    kDone,        // what it did not need has been done
};

// The bits a pixel of the window's screen: SDL's count, or, for pixels SDL has no format for
// (30 bits, 10 to a colour), the X server's depth; 0 when neither tells.
int ScreenBits(SDL_Window* sdlWindow) {
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) > 0) {
        return SDL_BITSPERPIXEL(mode.format);
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes{};
    if (SDL_GetWindowWMInfo(sdlWindow, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0) {
        return attributes.depth;
    }
#else
    (void)sdlWindow;
#endif
    return 0;
}

// The X display the window is on; nullptr on another window system.
_XDisplay* XDisplayOf(SDL_Window* sdlWindow) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdlWindow, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        return info.info.x11.display;
    }
#else
    (void)sdlWindow;
#endif
    return nullptr;
}

// Why the window has no framebuffer to draw into.
std::string NoFramebuffer(SDL_Window* sdlWindow) {
    std::string why = std::string("the window cannot be drawn into (") + SDL_GetError() + ")";
    if (const int bits = ScreenBits(sdlWindow); bits > 0) {
        why += ", on a screen of " + std::to_string(bits) + " bits a pixel, which the game " +
               "cannot draw on";
    }
    return why + "; the game draws on screens of 15, 16 and 24 bits a pixel";
}

class GameLoop {
  public:
    GameLoop(SDL_Window* sdlWindow, raster::Scale scale,
             std::unique_ptr<paint::PictureDecode> menuAhead, SoundLibraryAhead& sounds,
             QuitSignals& signals)
        : sdlWindow_(sdlWindow),
          chores_(sdlWindow),
          framebuffer_(sdlWindow),
          painter_(scale),
          sounds_(sounds),
          watchedFiles_(files_, signals) {
        painter_.TakeDecoding(std::move(menuAhead));
    }
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    int Run() {
        start_ = SDL_GetTicks64();
        // The creation handler runs inside the constructor.
        form_.emplace(TFormServices{random_, audio_.Sounds(), watchedFiles_});
        boxes_.emplace(form_->window, painter_.Metrics());
        router_.emplace(form_->window, *boxes_);
        form_->TakeSoundLibraryFrom([this](TDGCSoundLib& into) { return sounds_.TakeInto(into); });
        // Making the form read every picture's header: nothing more of those files is needed
        // for the first frame but the menu picture's, which is being decoded.
        tk::GiveBackAssetPages();
        tk::Window& window = form_->window;
        // The window sees the screen in its own pixels and lays itself out unchanged.
        const SDL_Point screen = WindowPixels::Of(sdlWindow_).Screen();
        const SDL_Rect display = DisplayBounds();
        screen_ = {display.x, display.y, display.w, display.h};
        const raster::Point fit = painter_.FitScreen(screen.x, screen.y);
        window.SetScreenSize(fit.x, fit.y);
        screenChanges_.emplace(XDisplayOf(sdlWindow_));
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
            router_->Look(Focused(), Now());
            pads_.Repeat(Now());
            DeliverPads();
            if (Ended()) break;
            // A message box holds the game's time still until it is dismissed.
            if (!Box()) Deliver([&] { window.GetTimers().RunDue(Now()); });
            if (Ended()) break;
            DrawIfNeeded();
            if (Ended()) break;
            if (firstFrame_ != FirstFrame::kDone && (firstFrame_ == FirstFrame::kShownWhole ||
                                                     Now() >= firstFrameAt_ + kExposureWait)) {
                firstFrame_ = FirstFrame::kDone;
                AfterFirstFrame();
                if (Ended()) break;
            }
            if (SDL_WaitEventTimeout(&event, Timeout())) Handle(event);
        }
        return status_;
    }

  private:
    std::uint64_t Now() const { return SDL_GetTicks64() - start_; }

    // A mouse position, which SDL gives in points, in the window's own pixels.
    raster::Point ToWindow(int x, int y) const {
        const WindowPixels pixels = WindowPixels::Of(sdlWindow_);  // asked of SDL once
        const raster::Scale scale = Scale();
        return {scale.ToWindow(pixels.X(x)), scale.ToWindow(pixels.Y(y))};
    }

    // A window closed under a message box ends once the box is dismissed.
    bool Ended() const {
        return quit_ || QuitSignals::Requested() || (form_->window.Closed() && !boxes_->Showing());
    }

    // Milliseconds until the next timer falls due (or the work after the first frame, or the
    // pads); -1 (wait for an event) when none will.
    int Timeout() const {
        constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
        // A message box holds the timers still.
        std::uint64_t due =
            boxes_->Showing() ? kNever : form_->window.GetTimers().NextDue().value_or(kNever);
        if (firstFrame_ != FirstFrame::kDone) due = std::min(due, firstFrameAt_ + kExposureWait);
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
                if (const int key = VirtualKeyOf(event.key.keysym.scancode); key != 0) {
                    Route(tk::InputEvent::Key(key, event.key.repeat != 0));
                }
                break;
            case SDL_KEYUP:
                heldKeys_.Released(event.key.keysym.scancode);
                break;
            case SDL_SYSWMEVENT:
                heldKeys_.SystemEvent(event.syswm.msg);
#if defined(SDL_VIDEO_DRIVER_X11)
                if (event.syswm.msg->subsystem == SDL_SYSWM_X11) {
                    if (const auto screen = screenChanges_->Take(event.syswm.msg->msg.x11.event))
                        ScreenChanged(*screen);
                }
#endif
                break;
            case SDL_TEXTINPUT:
                Route(tk::InputEvent::Text(event.text.text));
                break;
            case SDL_MOUSEBUTTONDOWN: {
                if (event.button.button != SDL_BUTTON_LEFT) break;
                const raster::Point at = ToWindow(event.button.x, event.button.y);
                Route(tk::InputEvent::Click(at.x, at.y));
                break;
            }
            case SDL_MOUSEMOTION: {
                const raster::Point at = ToWindow(event.motion.x, event.motion.y);
                chores_.ShowPointer(window, at.x, at.y);
                break;
            }
            default:
                return;
        }
    }

    void HandleWindowEvent(const SDL_WindowEvent& event) {
        tk::Window& window = form_->window;
        switch (event.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // The event tells the size in points.
                const SDL_Point pixels = WindowPixels::Of(sdlWindow_).pixels;
                Sized(pixels.x, pixels.y);
                break;
            }
            case SDL_WINDOWEVENT_EXPOSED:
                exposed_ = true;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                heldKeys_.FocusGained(sdlWindow_);
                pads_.SetRepeat(DesktopRepeat(sdlWindow_));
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

    raster::Scale Scale() const {
        return painter_.GetScale();
    }

    // The real window is `width` x `height` screen pixels now.
    void Sized(int width, int height) {
        tk::Window& window = form_->window;
        // SDL makes the window a new framebuffer, which holds none of the last frame.
        painter_.RedrawAll();
        exposed_ = true;
        const int inWindowWidth = Scale().WindowSize(width);
        const int inWindowHeight = Scale().WindowSize(height);
        if (inWindowWidth != window.Width() || inWindowHeight != window.Height()) {
            Deliver([&] { window.Resize(inWindowWidth, inWindowHeight); });
            if (tk::MessageBox* box = Box()) box->Centre();
        }
    }

    // The screen has changed size under the game: the painter chooses the scale for it again,
    // and the window is made to fill it (a window manager may have done so already, maybe
    // before this was heard: it is laid out again at the new scale).
    void ScreenChanged(const ScreenBounds& screen) {
        if (screen == screen_) return;
        screen_ = screen;
        const raster::Point fit = painter_.FitScreen(screen.width, screen.height);
        form_->window.SetScreenSize(fit.x, fit.y);
        const SDL_Rect bounds{screen.x, screen.y, screen.width, screen.height};
        chores_.SetScreen(bounds);
        const SDL_Point pixels = WindowPixels::Of(sdlWindow_).pixels;
        if (pixels.x == screen.width && pixels.y == screen.height) {
            Sized(pixels.x, pixels.y);
        } else {
            chores_.FillScreen();  // SDL tells the new size (SDL_WINDOWEVENT_SIZE_CHANGED)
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
        if (window.TakeMaximiseRequest()) chores_.Maximise(firstFrame_ != FirstFrame::kToDraw);
        boxes_->TakeQueued();
        Chores();
    }

    // What the pads did: each press goes where the same key from the keyboard goes, as the
    // router lets it, and a pad pulled out is as if the player had left the window.
    void DeliverPads() {
        tk::Window& window = form_->window;
        for (const Pads::Input& input : pads_.Take()) {
            if (input.lost) {
                Deliver([&] { window.Deactivate(); });
            } else {
                Route(input.event);
            }
        }
    }

    // The window has the desktop's keyboard focus.
    bool Focused() const {
        return (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    }

    // A key, text or click, to what takes it (tk::InputRouter): the message box on view, or
    // the window.
    void Route(const tk::InputEvent& input) {
        Deliver([&] { router_->Deliver(input); });
    }

    // Modal message boxes are drawn in the window itself, one at a time (tk::MessageBoxes):
    // the event loop goes on meanwhile. The box on view, or nullptr.
    tk::MessageBox* Box() {
        return boxes_->Up();
    }

    // What the platform keeps in step with the window after each step.
    void Chores() {
        chores_.KeepInStep(form_->GameRunning(), tk::WantsText(form_->window));
    }

    void DrawIfNeeded() {
        tk::Window& window = form_->window;
        if (!window.NeedsRedraw() && !exposed_) return;
        // Shown again unchanged, the frame goes out as the window's framebuffer still holds it;
        // that fails when SDL has let go of the framebuffer (a new size), and it is drawn anew.
        if (window.NeedsRedraw() || !framebuffer_.ShowAgain()) {
            const std::optional<raster::Framebuffer> pixels = framebuffer_.Pixels();
            if (!pixels) {
                // Nothing can be shown (SDL has no framebuffer for an 8-bit display, for one):
                // the game ends rather than run unseen.
                std::fprintf(stderr, "Plimbo: no display: %s\n", NoFramebuffer(sdlWindow_).c_str());
                quit_ = true;
                status_ = 1;
                return;
            }
            if (exposed_) painter_.RedrawAll();
            painter_.Paint(window, *pixels);
            Present(painter_.Changed());
            window.Drawn();
        }
        if (exposed_ && firstFrame_ == FirstFrame::kDrawn) firstFrame_ = FirstFrame::kShownWhole;
        exposed_ = false;
        if (firstFrame_ == FirstFrame::kToDraw) {
            firstFrame_ = FirstFrame::kDrawn;
            firstFrameAt_ = Now();
        }
    }

    // Only what changed goes to the screen: all of it is 3 MiB to copy at 1x.
    void Present(const std::vector<raster::Box>& changed) {
        if (!framebuffer_.Show(changed)) {
            // The framebuffer went with a change of size: the next frame is drawn whole.
            painter_.RedrawAll();
            exposed_ = true;
        }
    }

    // What the first frame does not need.
    void AfterFirstFrame() {
        chores_.MaximiseWaiting();
        chores_.SetIcon(form_->window.Icon());
        // The music the activation started plays from its beginning once the device is open.
        audio_.Open();
        // The high-score table, the menu's F2, made ready: its picture and texts would
        // otherwise take milliseconds at the first press.
        painter_.MakeSurfacesFor(form_->HighPanel);
        tk::GiveBackAssetPages();
        painter_.GiveBackFontPages();
        // Game pads: SDL takes milliseconds to look for them.
        pads_.Start(DesktopRepeat(sdlWindow_), [this] {
            return pad::SceneOf(form_->window, form_->PanelIntro, Focused(), form_->GameRunning());
        });
    }

    SDL_Window* sdlWindow_;
    WindowChores chores_;
    WindowFramebuffer framebuffer_;
    paint::Painter painter_;
    SoundLibraryAhead& sounds_;
    TClockRandom random_;
    SdlAudio audio_;
    ScreenBounds screen_;                         // the first display, as last told
    std::optional<ScreenChanges> screenChanges_;  // once the window is made
    TPosixFileLayer files_;
    WatchedFiles watchedFiles_;  // the form's: files_, its saves told to the signals' watchdog
    HeldKeys heldKeys_;
    Pads pads_;
    std::optional<TMainForm> form_;
    std::uint64_t start_ = 0;
    std::optional<tk::MessageBoxes> boxes_;  // made with the form
    std::optional<tk::InputRouter> router_;  // made with the form
    bool exposed_ = false;
    bool quit_ = false;
    int status_ = 0;  // the process's, once the loop ends
    FirstFrame firstFrame_ = FirstFrame::kToDraw;
    std::uint64_t firstFrameAt_ = 0;  // milliseconds after the start; 0 until it is drawn
};

}  // namespace

int RunGameLoop(SDL_Window* sdlWindow, raster::Scale scale,
                std::unique_ptr<paint::PictureDecode> menuAhead, SoundLibraryAhead& sounds,
                QuitSignals& signals) {
    GameLoop loop(sdlWindow, scale, std::move(menuAhead), sounds, signals);
    return loop.Run();
}

}  // namespace plimbo::platform
