#include "platform/desktop/pads.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace plimbo::platform {

namespace {

// How often the pads are read while one is open and the window has the focus: while a game
// runs, or the pads have been used of late, as often as a pad reports over USB, 125 times a
// second; otherwise (a pad lying by the menu, a pause) at a rate that costs next to nothing,
// which only the first press after a rest waits for.
constexpr std::uint64_t kReadInterval = 8;      // milliseconds
constexpr std::uint64_t kRestingInterval = 50;  // milliseconds
constexpr std::uint64_t kRestAfter = 5000;      // milliseconds without a press or a move

std::optional<pad::Control> ControlOf(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return pad::Control::A;
        case SDL_CONTROLLER_BUTTON_B:
            return pad::Control::B;
        case SDL_CONTROLLER_BUTTON_Y:
            return pad::Control::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return pad::Control::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return pad::Control::Start;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return pad::Control::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return pad::Control::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return pad::Control::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return pad::Control::Down;
        default:
            return std::nullopt;
    }
}

}  // namespace

Pads::~Pads() {
    for (Pad& pad : pads_)
        SDL_GameControllerClose(pad.controller);
}

void Pads::Start(pad::RepeatTiming repeat, SceneReader scene) {
    repeat_ = repeat;
    scene_ = std::move(scene);
    SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        // The keyboard plays on.
        std::fprintf(stderr, "Plimbo: no game pads: %s\n", SDL_GetError());
        return;
    }
    started_ = true;
}

void Pads::SetRepeat(pad::RepeatTiming repeat) {
    repeat_ = repeat;
    for (Pad& pad : pads_)
        pad.keys.SetRepeat(repeat);
}

void Pads::Read(std::uint64_t now) {
    if (!started_) return;
    SDL_GameControllerUpdate();
    lastRead_ = now;
}

bool Pads::Handle(const SDL_Event& event, std::uint64_t now) {
    if (!started_) return false;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            lastUse_ = now;
            Open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            lastUse_ = now;
            Pad* pad = Find(event.cbutton.which);
            const std::optional<pad::Control> control = ControlOf(event.cbutton.button);
            if (pad == nullptr || !control) return true;
            if (event.type == SDL_CONTROLLERBUTTONDOWN) {
                Add(pad->keys.Press(*control, scene_(), now));
            } else {
                Add(pad->keys.Release(*control, now));
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = Find(event.caxis.which);
            const int axis = event.caxis.axis;
            // A stick resting off centre sends small moves all the time.
            if (std::abs(event.caxis.value) >= pad::kStickOff) lastUse_ = now;
            if (pad == nullptr ||
                (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY)) {
                return true;
            }
            // Both axes as the pad was read: a push on the slant moves both at once.
            Add(pad->keys.Move(
                SDL_GameControllerGetAxis(pad->controller, SDL_CONTROLLER_AXIS_LEFTX),
                SDL_GameControllerGetAxis(pad->controller, SDL_CONTROLLER_AXIS_LEFTY), scene_(),
                now));
            return true;
        }
        default:
            return false;
    }
}

void Pads::Repeat(std::uint64_t now) {
    if (pads_.empty()) return;
    const pad::Scene scene = scene_();
    for (Pad& pad : pads_)
        Add(pad.keys.Repeat(scene, now));
}

std::optional<std::uint64_t> Pads::NextDue() const {
    std::optional<std::uint64_t> due;
    if (pads_.empty()) return due;
    for (const Pad& pad : pads_) {
        const std::optional<std::uint64_t> repeat = pad.keys.NextRepeat();
        if (repeat && (!due || *repeat < *due)) due = repeat;
    }
    // In another window the pads are not read: SDL drops their presses there anyway.
    const pad::Scene scene = scene_();
    if (scene.context == pad::Context::Away) return due;
    // A held direction is read at once too: its release stops the repeats.
    const bool resting = !scene.playing && !due && lastRead_ >= lastUse_ + kRestAfter;
    const std::uint64_t read = lastRead_ + (resting ? kRestingInterval : kReadInterval);
    return due ? std::min(*due, read) : read;
}

std::vector<Pads::Input> Pads::Take() {
    return std::exchange(inputs_, {});
}

Pads::Pad* Pads::Find(SDL_JoystickID id) {
    const auto it =
        std::find_if(pads_.begin(), pads_.end(), [id](const Pad& pad) { return pad.id == id; });
    return it != pads_.end() ? &*it : nullptr;
}

void Pads::Open(int deviceIndex) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (id < 0 || Find(id) != nullptr) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        std::fprintf(stderr, "Plimbo: a game pad could not be opened: %s\n", SDL_GetError());
        return;
    }
    pads_.push_back({controller, id, pad::PadKeys(repeat_, id)});
}

void Pads::Close(SDL_JoystickID id) {
    const auto it =
        std::find_if(pads_.begin(), pads_.end(), [id](const Pad& pad) { return pad.id == id; });
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->controller);
    pads_.erase(it);
    inputs_.push_back({{}, true});
}

void Pads::Add(std::vector<tk::InputEvent> events) {
    for (tk::InputEvent& event : events)
        inputs_.push_back({std::move(event), false});
}

}  // namespace plimbo::platform
