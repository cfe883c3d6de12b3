// The name box opens at the end of a game, often under a player still hammering the pad's
// drop: Down and B there step the letter back and take it away. So the pads keep out of the
// box for a moment: a control held as the box opens does nothing in it until it is let go,
// and one pressed in the first moment after it opens does nothing until it is let go and
// pressed again. The router (toolkit/input.h) asks it of every pad's event; the keyboard's
// keys never come here. Plain data only: the controls, by the number each pad's reader gives
// them, the time, and whether the name box takes the keys.
#pragma once

#include <cstdint>
#include <set>

namespace tk {

// How long the pads keep out of a name box just opened: long enough for a player hammering
// the drop to see the game has ended and stop, short enough not to keep one who wants to
// type waiting.
inline constexpr std::uint64_t kNameBoxQuiet = 1000;  // milliseconds

class NameBoxGuard {
  public:
    // Whether the name box takes the pads' presses at `now`: looked at before every press
    // and repeat, and as the loop wakes, so that the box is seen opening (again after a
    // message box over it, or another window).
    void See(bool nameBox, std::uint64_t now);
    // A control went down at `now`: whether its press acts.
    bool Press(int control, std::uint64_t now);
    void Release(int control);
    // Whether a control held down acts: its repeats.
    bool Lets(int control) const { return !kept_.contains(control); }

  private:
    std::set<int> held_;
    std::set<int> kept_;  // kept out of the box until let go
    bool inBox_ = false;
    std::uint64_t openedAt_ = 0;
};

}  // namespace tk
