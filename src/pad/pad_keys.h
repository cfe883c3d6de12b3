// One pad's presses as key presses: its buttons, its D-pad and left stick merged into four
// directions, the stick's dead zone, and the auto-repeat of a held direction as a held key's.
// Fed plain data (controls, axis values, the time); gives the actions of pad/mapping.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pad/mapping.h"

namespace plimbo::pad {

// Key-style auto-repeat, as the desktop repeats a held key.
struct RepeatTiming {
    std::uint64_t delay = 660;    // milliseconds from the press to the first repeat
    std::uint64_t interval = 40;  // milliseconds between repeats
    bool on = true;               // the desktop may have turned its repeat off
};

// The stick's dead zone with hysteresis, in the axis's units (-32768 ... 32767): a direction
// counts once the stick is pushed past kStickOn and stops counting only once it comes back
// inside kStickOff. A worn stick rests well inside the second, and one held near the edge of
// the first does not chatter.
inline constexpr int kStickOn = 16384;  // half way out
inline constexpr int kStickOff = 9830;  // 30 % of the way out

enum class Axis { X, Y };  // the left stick's: X negative to the left, Y negative up

class PadKeys {
  public:
    explicit PadKeys(RepeatTiming repeat) : repeat_(repeat) {}

    // A button or a D-pad direction went down, or up.
    std::vector<Action> Press(Control control, const Scene& scene, std::uint64_t now);
    void Release(Control control);
    // The left stick moved along one axis.
    std::vector<Action> Move(Axis axis, int value, const Scene& scene, std::uint64_t now);
    // The held direction's repeat, when one is due by `now`. Only the direction pressed last
    // repeats, as only the key pressed last does, and only while the player sees what they
    // pressed it on: a direction held into a message box or the name box does not type there.
    std::vector<Action> Repeat(const Scene& scene, std::uint64_t now);
    // When the next repeat is due; none while no direction repeats.
    std::optional<std::uint64_t> NextRepeat() const;

  private:
    using Held = std::array<bool, 4>;  // by direction: Left, Right, Up, Down
    Held HeldNow() const;
    void StopIfLetGo();
    // From the directions held before a change to those held after it.
    std::vector<Action> Changed(const Held& before, const Scene& scene, std::uint64_t now);

    RepeatTiming repeat_;
    Held dpad_{};
    std::array<int, 2> stick_{};  // by axis: -1, 0 or +1
    std::optional<Control> repeating_;
    Context repeatContext_ = Context::Away;
    std::uint64_t nextRepeat_ = 0;
};

}  // namespace plimbo::pad
