// Game pads through SDL's game controller API, which knows hundreds of pads by their layout:
// each press becomes the key press the game knows (pad/mapping.h). Pads plugged in before the
// start or during the run are picked up; one pulled out is as if the player had left the
// window.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pad/mapping.h"
#include "pad/pad_keys.h"
#include "toolkit/input.h"

namespace plimbo::platform {

class Pads {
  public:
    // Where a press goes at the moment it is made.
    using SceneReader = std::function<pad::Scene()>;

    // One thing the pads did: a control's press or release, a key press or typed text (for
    // the router), or a pad pulled out.
    struct Input {
        tk::InputEvent event;
        bool lost = false;
    };

    Pads() = default;
    ~Pads();
    Pads(const Pads&) = delete;
    Pads& operator=(const Pads&) = delete;

    // Starts SDL's game controller subsystem, which announces the pads plugged in already and
    // those plugged in later by its events. SDL reads the pads only when asked (Read): left
    // to itself it wakes every millisecond while any pad is plugged in.
    void Start(pad::RepeatTiming repeat, SceneReader scene);
    // The desktop's repeat, read again (the player may have changed it in another window).
    void SetRepeat(pad::RepeatTiming repeat);
    // Reads the pads, whose events then wait in SDL's queue, and looks for pads plugged in or
    // pulled out.
    void Read(std::uint64_t now);
    // Takes an SDL event of a pad: false for any other event.
    bool Handle(const SDL_Event& event, std::uint64_t now);
    // The repeats of held directions due by `now`.
    void Repeat(std::uint64_t now);
    // When the loop must wake for the pads: the next repeat, or, while a pad is open and the
    // window has the focus, the next read, soon while a game runs or a pad is in use, later
    // while they rest. None while no pad is plugged in.
    std::optional<std::uint64_t> NextDue() const;
    // What the pads did since the last call, in order.
    std::vector<Input> Take();
    // The pads open now.
    std::size_t Count() const { return pads_.size(); }

  private:
    struct Pad {
        SDL_GameController* controller;
        SDL_JoystickID id;
        pad::PadKeys keys;
    };
    Pad* Find(SDL_JoystickID id);
    void Open(int deviceIndex);
    void Close(SDL_JoystickID id);
    void Add(std::vector<tk::InputEvent> events);

    bool started_ = false;
    pad::RepeatTiming repeat_;
    SceneReader scene_;
    std::vector<Pad> pads_;
    std::uint64_t lastRead_ = 0;
    std::uint64_t lastUse_ = 0;  // the last press, release or move of a pad
    std::vector<Input> inputs_;
};

}  // namespace plimbo::platform
