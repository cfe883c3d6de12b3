/*
 * Turns one pad's button presses and stick moves into events by comparing the directions held
 * before and after each change. Press, Release and Move update dpad_ or stick_, HeldNow merges the
 * two, and Changed reports the difference, so a direction held by both sources is pressed once and
 * released when the second lets go. Changed also arms the repeat that Repeat later serves, with
 * its time given by NextRepeat; buttons skip all this and never repeat.
 */
#include "pad/pad_keys.h"

#include <cstdlib>

namespace plimbo::pad {

namespace {

constexpr std::array<Control, 4> kDirections = {Control::Left, Control::Right, Control::Up,
                                                Control::Down};

// How many numbers each pad's controls take in the events.
constexpr int kControls = static_cast<int>(Control::Start) + 1;

std::size_t IndexOf(Control direction) {
    return static_cast<std::size_t>(direction);  // Left, Right, Up and Down come first
}

// Where the stick lies along an axis, as it lay before: -1, 0 or +1.
int Side(int value, int before) {
    // The thresholds are inclusive: 16384 counts as pushed, 16383 does not unless the stick
    // already lay that way.
    const int pushed = value <= -kStickOn ? -1 : value >= kStickOn ? +1 : 0;
    if (pushed != 0) return pushed;
    // Between the two thresholds the stick stays where it was.
    if (before != 0 && (value < 0) == (before < 0) && std::abs(value) >= kStickOff) return before;
    return 0;
}

}  // namespace

StickSides StickOf(int x, int y, StickSides before) {
    const StickSides sides{Side(x, before.x), Side(y, before.y)};
    if (sides.x == 0 || sides.y == 0) return sides;
    const int across = std::abs(x);
    const int along = std::abs(y);
    bool sideways = across >= along;
    // A ratio of 9 to 8 in whole numbers: with 20000 across, a stick already pointing sideways
    // stays so up to 22500 along and turns at 22501.
    if (before.x != 0) sideways = along * 8 <= across * 9;
    if (before.y != 0) sideways = across * 8 > along * 9;
    return sideways ? StickSides{sides.x, 0} : StickSides{0, sides.y};
}

std::vector<tk::InputEvent> PadKeys::Press(Control control, const Scene& scene, std::uint64_t now) {
    if (!IsDirection(control)) {
        std::vector<tk::InputEvent> events = {tk::InputEvent::Press(Number(control), now)};
        Add(events, control, scene, now);
        return events;
    }
    // Taken before the change, so that a direction the stick already holds gives no second press.
    const Held before = HeldNow();
    dpad_[IndexOf(control)] = true;
    return Changed(before, scene, now);
}

std::vector<tk::InputEvent> PadKeys::Release(Control control, std::uint64_t now) {
    if (!IsDirection(control)) return {tk::InputEvent::Release(Number(control), now)};
    std::vector<tk::InputEvent> events;
    dpad_[IndexOf(control)] = false;
    // The stick may hold it still.
    if (!HeldNow()[IndexOf(control)])
        events.push_back(tk::InputEvent::Release(Number(control), now));
    StopIfLetGo();
    return events;
}

std::vector<tk::InputEvent> PadKeys::Move(int x, int y, const Scene& scene, std::uint64_t now) {
    const Held before = HeldNow();
    stick_ = StickOf(x, y, stick_);
    return Changed(before, scene, now);
}

std::vector<tk::InputEvent> PadKeys::Repeat(const Scene& scene, std::uint64_t now) {
    if (!repeating_ || now < nextRepeat_) return {};
    if (scene.context != repeatContext_) {
        // Dropped, not paused: once another context is seen here, going back does not revive the
        // repeat, and the direction must be pressed again.
        repeating_.reset();
        return {};
    }
    // A late wake-up gives one repeat, not the ones it missed.
    nextRepeat_ += repeat_.interval;
    // Due at 1000 with an interval of 40 and woken at 1100: 1040 is already past, so the next
    // falls at 1140.
    if (nextRepeat_ <= now) nextRepeat_ = now + repeat_.interval;
    std::vector<tk::InputEvent> events;
    Add(events, *repeating_, scene, now);
    return events;
}

void PadKeys::SetRepeat(RepeatTiming repeat) {
    // A repeat already scheduled keeps its time; a new interval counts only after it.
    repeat_ = repeat;
    if (!repeat_.on) repeating_.reset();
}

std::optional<std::uint64_t> PadKeys::NextRepeat() const {
    if (!repeating_) return std::nullopt;
    return nextRepeat_;
}

PadKeys::Held PadKeys::HeldNow() const {
    Held held = dpad_;
    held[IndexOf(Control::Left)] |= stick_.x < 0;
    held[IndexOf(Control::Right)] |= stick_.x > 0;
    held[IndexOf(Control::Up)] |= stick_.y < 0;
    held[IndexOf(Control::Down)] |= stick_.y > 0;
    return held;
}

void PadKeys::StopIfLetGo() {
    if (repeating_ && !HeldNow()[IndexOf(*repeating_)]) repeating_.reset();
}

std::vector<tk::InputEvent> PadKeys::Changed(const Held& before, const Scene& scene,
                                             std::uint64_t now) {
    // A direction no longer held loses its repeat here; one still held keeps it unless a newly
    // pressed direction takes over below.
    StopIfLetGo();
    const Held after = HeldNow();
    std::vector<tk::InputEvent> events;
    for (const Control direction : kDirections) {
        const std::size_t i = IndexOf(direction);
        if (before[i] && !after[i])
            events.push_back(tk::InputEvent::Release(Number(direction), now));
        if (before[i] || !after[i]) continue;
        events.push_back(tk::InputEvent::Press(Number(direction), now));
        Add(events, direction, scene, now);
        if (repeat_.on && scene.context != Context::Away) {
            repeating_ = direction;
            repeatContext_ = scene.context;
            nextRepeat_ = now + repeat_.delay;
        }
    }
    return events;
}

int PadKeys::Number(Control control) const {
    // With nine controls to a pad, Start on pad 2 is 2 * 9 + 8 = 26, and no two pads share a
    // number.
    return pad_ * kControls + static_cast<int>(control);
}

void PadKeys::Add(std::vector<tk::InputEvent>& events, Control control, const Scene& scene,
                  std::uint64_t now) const {
    for (Action& action : ActionsOf(control, scene)) {
        tk::InputEvent event = action.key != 0 ? tk::InputEvent::Key(action.key)
                                               : tk::InputEvent::Text(std::move(action.text));
        events.push_back(std::move(event).FromPad(Number(control), now));
    }
}

}  // namespace plimbo::pad
