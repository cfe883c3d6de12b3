#include "pad/scene.h"

namespace plimbo::pad {

Scene SceneOf(const tk::Window& window, const tk::Component& menu, bool focused) {
    if (!focused) return {Context::Away, {}};
    if (window.Modal() != nullptr) return {Context::MessageBox, {}};
    const tk::Component* focus = window.Focus();
    if (const auto* box = dynamic_cast<const tk::EditBox*>(focus)) {
        return {Context::NameBox, box->Text()};
    }
    if (dynamic_cast<const tk::Button*>(focus) != nullptr) return {Context::Button, {}};
    return {menu.Visible() ? Context::Menu : Context::Game, {}};
}

}  // namespace plimbo::pad
