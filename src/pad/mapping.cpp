#include "pad/mapping.h"

#include "pad/initials.h"
#include "toolkit/window.h"

namespace plimbo::pad {

namespace {

namespace vk = tk::vk;

// The game's pause key: P, whose code is its capital's as every letter's is.
constexpr int kPause = 'P';

std::vector<Action> Key(int key) {
    return {{key, {}}};
}

// The keys of the menu and the game, and the keys a focused button is given: Start is the
// menu's F1 and the game's P, and presses a focused button as A does.
std::vector<Action> GameKey(Control control, Context context) {
    switch (control) {
        case Control::Left:
            return Key(vk::kLeft);
        case Control::Right:
            return Key(vk::kRight);
        case Control::Up:
            return Key(vk::kUp);
        case Control::Down:
        case Control::B:
            return Key(vk::kDown);
        case Control::A:
            return Key(context == Context::Button ? vk::kReturn : vk::kUp);
        case Control::Y:
            return Key(vk::kF2);
        case Control::Back:
            return Key(vk::kEscape);
        case Control::Start:
            if (context == Context::Menu) return Key(vk::kF1);
            if (context == Context::Game) return Key(kPause);
            return Key(vk::kReturn);
    }
    return {};
}

// The name box: initials with the directions, A or Start enters the name; B goes back as
// left does.
std::vector<Action> NameBoxKey(Control control, std::string_view name) {
    switch (control) {
        case Control::Up:
            return StepLetter(name, +1);
        case Control::Down:
            return StepLetter(name, -1);
        case Control::Right:
            return MoveOn(name);
        case Control::Left:
        case Control::B:
            return GoBack();
        case Control::A:
        case Control::Start:
            return Key(vk::kReturn);
        case Control::Y:
            return Key(vk::kF2);
        case Control::Back:
            return Key(vk::kEscape);
    }
    return {};
}

// A message box: A and Start are its OK, B and Back its Esc; nothing else does anything.
std::vector<Action> MessageBoxKey(Control control) {
    switch (control) {
        case Control::A:
        case Control::Start:
            return Key(vk::kReturn);
        case Control::B:
        case Control::Back:
            return Key(vk::kEscape);
        default:
            return {};
    }
}

}  // namespace

std::vector<Action> ActionsOf(Control control, const Scene& scene) {
    switch (scene.context) {
        case Context::Menu:
        case Context::Game:
        case Context::Button:
            return GameKey(control, scene.context);
        case Context::NameBox:
            return NameBoxKey(control, scene.name);
        case Context::MessageBox:
            return MessageBoxKey(control);
        case Context::Away:
            return {};
    }
    return {};
}

}  // namespace plimbo::pad
