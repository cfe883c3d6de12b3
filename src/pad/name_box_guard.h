// The name box opens at the end of a game, often under a player still hammering the pad's
// drop: Down and B there step the letter back and take it away. So the pad keeps out of the
// box for a moment: a control held as the box opens does nothing in it until it is let go,
// and one pressed in the first moment after it opens does nothing until it is let go and
// pressed again. Plain data only: the controls, the time, and where their presses go.
#pragma once

#include <bitset>
#include <cstdint>

#include "pad/mapping.h"

namespace plimbo::pad {

// How long the pad keeps out of a name box just opened: long enough for a player hammering
// the drop to see the game has ended and stop, short enough not to keep one who wants to
// type waiting.
inline constexpr std::uint64_t kNameBoxQuiet = 1000;  // milliseconds

class NameBoxGuard {
  public:
    // Where the pad's presses go at `now`: looked at before every press and repeat, so that
    // the box is seen opening (again after a message box over it, or another window).
    void See(Context context, std::uint64_t now);
    // A control went down at `now`: whether its press acts.
    bool Press(Control control, std::uint64_t now);
    void Release(Control control);
    // Whether a control held down acts: its repeats.
    bool Lets(Control control) const { return !kept_[Index(control)]; }

  private:
    static std::size_t Index(Control control) { return static_cast<std::size_t>(control); }

    static constexpr std::size_t kControls = static_cast<std::size_t>(Control::Start) + 1;
    std::bitset<kControls> held_;
    std::bitset<kControls> kept_;  // kept out of the box until let go
    bool inBox_ = false;
    std::uint64_t openedAt_ = 0;
};

}  // namespace plimbo::pad
