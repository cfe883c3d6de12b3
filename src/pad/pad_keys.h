// One pad's presses as key presses: its buttons, its D-pad and left stick merged into four
// directions, the stick's dead zone and its one axis at a time, and the auto-repeat of a held
// direction as a held key's. Fed plain data (controls, axis values, the time); gives the
// actions of pad/mapping.h as the toolkit's input events, each marked with the control that
// made it, between that control's press and its release, for the router
// (toolkit/input.h), which keeps them from a name box just opened.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pad/mapping.h"
#include "toolkit/input.h"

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

// Where the left stick points as the directions see it: -1, 0 or +1 along each axis, and along
// one of them at most, so that a stick pushed on the slant does not shift and drop at once.
struct StickSides {
    int x = 0;  // -1 left, +1 right
    int y = 0;  // -1 up, +1 down
    friend bool operator==(const StickSides&, const StickSides&) = default;
};

// The stick at `x`, `y` (-32768 ... 32767, negative to the left and up), having pointed
// `before`. Along each axis the dead zone and its hysteresis decide; pushed past both, it
// points along the axis pushed further, and one it pointed along already keeps it until the
// other is pushed further by an eighth (a stick held on the diagonal does not flicker); a
// push exactly on the diagonal from the centre goes sideways, which a move can take back.
StickSides StickOf(int x, int y, StickSides before);

class PadKeys {
  public:
    // `pad`: the pad's own number, which tells its controls from another pad's in the
    // events (0 ... 2^27).
    explicit PadKeys(RepeatTiming repeat, int pad = 0) : repeat_(repeat), pad_(pad) {}

    // A button or a D-pad direction went down, or up.
    std::vector<tk::InputEvent> Press(Control control, const Scene& scene, std::uint64_t now);
    std::vector<tk::InputEvent> Release(Control control, std::uint64_t now);
    // The left stick moved: where it is now along both axes, as the pad was read (a push on
    // the slant comes as two moves, one per axis, read together).
    std::vector<tk::InputEvent> Move(int x, int y, const Scene& scene, std::uint64_t now);
    // The held direction's repeat, when one is due by `now`. Only the direction pressed last
    // repeats, as only the key pressed last does, and only while the player sees what they
    // pressed it on: a direction held into a message box or the name box does not type there.
    std::vector<tk::InputEvent> Repeat(const Scene& scene, std::uint64_t now);
    // When the next repeat is due; none while no direction repeats.
    std::optional<std::uint64_t> NextRepeat() const;
    // The desktop's repeat changed: the next repeats keep to it.
    void SetRepeat(RepeatTiming repeat);

  private:
    using Held = std::array<bool, 4>;  // by direction: Left, Right, Up, Down
    Held HeldNow() const;
    void StopIfLetGo();
    // From the directions held before a change to those held after it.
    std::vector<tk::InputEvent> Changed(const Held& before, const Scene& scene, std::uint64_t now);
    // The number of `control` in the events: this pad's own.
    int Number(Control control) const;
    // What `control`'s press (or repeat) does in the scene, as events it made at `now`.
    void Add(std::vector<tk::InputEvent>& events, Control control, const Scene& scene,
             std::uint64_t now) const;

    RepeatTiming repeat_;
    Held dpad_{};
    StickSides stick_;
    std::optional<Control> repeating_;
    Context repeatContext_ = Context::Away;
    std::uint64_t nextRepeat_ = 0;
    int pad_;
};

}  // namespace plimbo::pad
