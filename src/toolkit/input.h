// Where the player's input goes: one way in for the keys, the typed text and the clicks that
// the platform (or the game pad) reads, so that what takes them is decided here, above SDL,
// where the simulator and the tests reach it.
#pragma once

#include <string>
#include <utility>

#include "toolkit/message_box.h"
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

// One piece of input, as the platform has read it.
struct InputEvent {
    enum class Kind { Key, Text, Click };
    // A key-down of `key`, a virtual-key code (vk::); `held`: the desktop's auto-repeat of a
    // key held down.
    static InputEvent Key(int key, bool held = false) { return {Kind::Key, key, held, {}, 0, 0}; }
    static InputEvent Text(std::string text) {
        return {Kind::Text, 0, false, std::move(text), 0, 0};
    }
    static InputEvent Click(int x, int y) {
        return {Kind::Click, 0, false, {}, x, y};
    }  // window pixels

    Kind kind = Kind::Key;
    int key = 0;
    bool held = false;
    std::string text;  // UTF-8
    int x = 0;
    int y = 0;
};

class InputRouter {
  public:
    InputRouter(Window& window, MessageBoxes& boxes) : window_(window), boxes_(boxes) {}

    // Gives `event` to what takes it: the message box on view, when there is one, or the
    // window. Once a box is dismissed the next message shows.
    void Deliver(const InputEvent& event);

  private:
    void ToBox(MessageBox& box, const InputEvent& event);
    void ToWindow(const InputEvent& event);

    Window& window_;
    MessageBoxes& boxes_;
};

}  // namespace tk
