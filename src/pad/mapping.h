// What each control of a game pad means to the game: the key press the keyboard would make
// in the same place, so that a pad plays exactly as the keys do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plimbo::pad {

// The pad's controls the game uses. The four directions come from the D-pad and the left
// stick alike; the buttons are named by their place on a standard pad, as SDL names them: A at
// the bottom of the four, B on the right, Y at the top; Back (Select) and Start in the middle.
enum class Control { Left, Right, Up, Down, A, B, Y, Back, Start };

constexpr bool IsDirection(Control control) {
    return control == Control::Left || control == Control::Right || control == Control::Up ||
           control == Control::Down;
}

// Where a press goes, as the keyboard focus and a message box decide.
enum class Context {
    Menu,        // the menu screen, the window itself focused
    Game,        // the game screen, the window itself focused
    Button,      // a focused button: the high-score panel's OK
    NameBox,     // the name box, asking for the player's name
    MessageBox,  // a message box over the window
    Away,        // the window does not have the keyboard focus: the pad does nothing
};

// What the player sees that a press depends on.
struct Scene {
    Context context = Context::Menu;
    std::string_view name;  // the name box's text, in Context::NameBox
    bool playing = false;   // a game runs and is not paused: no press may wait
};

// One thing a press does: a key press, or text typed into the name box.
struct Action {
    int key = 0;       // a virtual-key code (toolkit/window.h); 0 for text
    std::string text;  // when key is 0
    friend bool operator==(const Action&, const Action&) = default;
};

// What pressing the control does in the scene, in order.
std::vector<Action> ActionsOf(Control control, const Scene& scene);

}  // namespace plimbo::pad
