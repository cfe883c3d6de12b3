// Where the player's input goes: one way in for the keys, the typed text and the clicks that
// the platform (or the game pad) reads, so that what takes them is decided here, above SDL,
// where the simulator and the tests reach it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "toolkit/message_box.h"
#include "toolkit/name_box_guard.h"
#include "toolkit/window.h"

namespace tk {

// What takes the keys now: a message box over the window first, then the holder of the
// keyboard focus.
enum class KeyTaker {
    MessageBox,  // a message box is on view: it takes every key and click
    EditBox,     // the focused edit box: the name box
    Button,      // a focused button
    Window,      // the window itself: its key handler
};
KeyTaker KeyTakerOf(const Window& window);

// The desktop's text input (its input method, its compose keys) is wanted exactly while an
// edit box takes the keys.
inline bool WantsText(const Window& window) {
    return KeyTakerOf(window) == KeyTaker::EditBox;
}

// One piece of input, as the platform has read it: from the keyboard and the mouse, or from
// a game pad's control.
struct InputEvent {
    // Press and Release: a pad's control went down or up, which reaches nothing itself; the
    // router keeps count of what is held.
    enum class Kind { Key, Text, Click, Press, Release };
    // A key-down of `key`, a virtual-key code (vk::); `held`: the desktop's auto-repeat of a
    // key held down.
    static InputEvent Key(int key, bool held = false) {
        InputEvent event;
        event.key = key;
        event.held = held;
        return event;
    }
    static InputEvent Text(std::string text) {
        InputEvent event(Kind::Text);
        event.text = std::move(text);
        return event;
    }
    static InputEvent Click(int x, int y) {  // window pixels
        InputEvent event(Kind::Click);
        event.x = x;
        event.y = y;
        return event;
    }
    static InputEvent Press(int control, std::uint64_t at) {
        return InputEvent(Kind::Press).FromPad(control, at);
    }
    static InputEvent Release(int control, std::uint64_t at) {
        return InputEvent(Kind::Release).FromPad(control, at);
    }
    // The key or text as a pad's `control` made it at `at`: its press or a repeat of it.
    InputEvent FromPad(int control, std::uint64_t when) && {
        pad = control;
        at = when;
        return std::move(*this);
    }

    InputEvent() = default;
    explicit InputEvent(Kind what) : kind(what) {}

    Kind kind = Kind::Key;
    int key = 0;
    bool held = false;
    std::string text;  // UTF-8
    int x = 0;
    int y = 0;
    // The pad's control that made it, by the number the pads' reader gives each control of
    // each pad; none from the keyboard and the mouse.
    std::optional<int> pad;
    std::uint64_t at = 0;  // when a pad made it, in milliseconds
    friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class InputRouter {
  public:
    InputRouter(Window& window, MessageBoxes& boxes) : window_(window), boxes_(boxes) {}

    // Gives `event` to what takes it: the message box on view, when there is one, or the
    // window. Once a box is dismissed the next message shows. A pad's events are kept from
    // a name box just opened first (toolkit/name_box_guard.h); the keyboard's never are.
    void Deliver(const InputEvent& event);
    // The window as the pads find it at `now`, told as the loop wakes, so that a name box is
    // seen opening as it does: `focused`, the window has the desktop's keyboard focus (away
    // from it, the name box, back, opens afresh).
    void Look(bool focused, std::uint64_t now);

  private:
    bool PadLets(const InputEvent& event);
    void ToBox(MessageBox& box, const InputEvent& event);
    void ToWindow(const InputEvent& event);

    Window& window_;
    MessageBoxes& boxes_;
    NameBoxGuard guard_;
    bool focused_ = true;
};

}  // namespace tk
