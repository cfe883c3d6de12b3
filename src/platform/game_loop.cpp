#include "platform/game_loop.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mix/sound_library_ahead.h"
#include "pad/scene.h"
#include "paint/painter.h"
#include "platform/audio/sdl_audio.h"
#include "platform/desktop/held_keys.h"
#include "platform/desktop/keys.h"
#include "platform/desktop/pads.h"
#include "platform/desktop/quit_signals.h"
#include "platform/desktop/window_chores.h"
#include "platform/startup.h"
#include "platform/video/framebuffer.h"
#include "rules/random.h"
#include "scores/file_layer.h"
#include "toolkit/assets.h"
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

// Why the window has no framebuffer to draw into.
std::string NoFramebuffer() {
    std::string why = std::string("the window cannot be drawn into (") + SDL_GetError() + ")";
    SDL_DisplayMode mode{};
    const int bits = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? SDL_BITSPERPIXEL(mode.format) : 0;
    if (bits > 0) why += ", on a screen of " + std::to_string(bits) + " bits a pixel";
    return why + "; the game draws on screens of 15 bits a pixel or more";
}

class GameLoop {
  public:
    GameLoop(SDL_Window* sdlWindow, raster::Scale scale,
             std::unique_ptr<paint::PictureDecode> menuAhead, mix::SoundLibraryAhead& sounds)
        : sdlWindow_(sdlWindow),
          chores_(sdlWindow),
          framebuffer_(sdlWindow),
          painter_(scale),
          scale_(scale),
          sounds_(sounds) {
        painter_.TakeDecoding(std::move(menuAhead));
    }
    GameLoop(const GameLoop&) = delete;
    GameLoop& operator=(const GameLoop&) = delete;

    int Run() {
        start_ = SDL_GetTicks64();
        // The creation handler runs inside the constructor.
        form_.emplace(TFormServices{random_, audio_.Sounds(), files_});
        boxes_.emplace(form_->window, painter_.Metrics());
        form_->TakeSoundLibraryFrom([this](TDGCSoundLib& into) { return sounds_.TakeInto(into); });
        // Making the form read every picture's header: nothing more of those files is needed
        // for the first frame but the menu picture's, which is being decoded.
        tk::GiveBackAssetPages();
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
                if (tk::MessageBox* box = Box()) {
                    // A key held from before the box came up does not dismiss it unread.
                    if (event.key.repeat == 0)
                        ToBox([&] { box->KeyDown(VirtualKeyOf(event.key.keysym.scancode)); });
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
                if (!Box()) Deliver([&] { window.TypeText(event.text.text); });
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                if (tk::MessageBox* box = Box()) {
                    ToBox([&] {
                        box->Click(scale_.ToWindow(event.button.x),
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
                chores_.ShowPointer(window, scale_.ToWindow(event.motion.x),
                                    scale_.ToWindow(event.motion.y));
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
                    if (tk::MessageBox* box = Box()) box->Centre();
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
        if (window.TakeMaximiseRequest()) chores_.Maximise(firstFrame_ != FirstFrame::kToDraw);
        boxes_->TakeQueued();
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
            } else if (tk::MessageBox* box = Box()) {
                if (action.key != 0) ToBox([&] { box->KeyDown(action.key); });
            } else if (action.key != 0) {
                Deliver([&] { window.KeyDown(action.key, true); });
            } else {
                Deliver([&] { window.TypeText(action.text); });
            }
        }
    }

    // Modal message boxes are drawn in the window itself, one at a time (tk::MessageBoxes):
    // the event loop goes on meanwhile. The box on view, or nullptr.
    tk::MessageBox* Box() { return boxes_->Up(); }
    // A step the message box on view takes; once it is dismissed, the next message shows.
    template <class Step>
    void ToBox(Step&& step) {
        step();
        boxes_->Stepped();
        Chores();
    }

    // What the platform keeps in step with the window after each step.
    void Chores() {
        const bool typing = dynamic_cast<const tk::EditBox*>(form_->window.Focus()) != nullptr;
        chores_.KeepInStep(form_->GameRunning(), typing);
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
                std::fprintf(stderr, "Plimbo: no display: %s\n", NoFramebuffer().c_str());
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
            const bool focused = (SDL_GetWindowFlags(sdlWindow_) & SDL_WINDOW_INPUT_FOCUS) != 0;
            return pad::SceneOf(form_->window, form_->PanelIntro, focused, form_->GameRunning());
        });
    }

    SDL_Window* sdlWindow_;
    WindowChores chores_;
    WindowFramebuffer framebuffer_;
    paint::Painter painter_;
    raster::Scale scale_;
    mix::SoundLibraryAhead& sounds_;
    TClockRandom random_;
    SdlAudio audio_;
    TPosixFileLayer files_;
    HeldKeys heldKeys_;
    Pads pads_;
    std::optional<TMainForm> form_;
    std::uint64_t start_ = 0;
    std::optional<tk::MessageBoxes> boxes_;  // made with the form
    bool exposed_ = false;
    bool quit_ = false;
    int status_ = 0;  // the process's, once the loop ends
    FirstFrame firstFrame_ = FirstFrame::kToDraw;
    std::uint64_t firstFrameAt_ = 0;  // milliseconds after the start; 0 until it is drawn
};

}  // namespace

int RunGameLoop(SDL_Window* sdlWindow, raster::Scale scale,
                std::unique_ptr<paint::PictureDecode> menuAhead, mix::SoundLibraryAhead& sounds) {
    GameLoop loop(sdlWindow, scale, std::move(menuAhead), sounds);
    return loop.Run();
}

}  // namespace plimbo::platform
