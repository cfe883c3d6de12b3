/*
 * Tests run from the outermost condition inward and the first that holds decides, so a name box
 * focused beneath a message box still gives MessageBox. Without any focus both casts give null,
 * leaving Menu or Game.
 */
#include "pad/scene.h"

namespace plimbo::pad {

Scene SceneOf(const tk::Window& window, const tk::Component& menu, bool focused, bool playing) {
    if (!focused) return {Context::Away, {}, playing};
    if (window.Modal() != nullptr) return {Context::MessageBox, {}, playing};
    const tk::Component* focus = window.Focus();
    if (const auto* box = dynamic_cast<const tk::EditBox*>(focus)) {
        return {Context::NameBox, box->Text(), playing};
    }
    if (dynamic_cast<const tk::Button*>(focus) != nullptr) return {Context::Button, {}, playing};
    return {menu.Visible() ? Context::Menu : Context::Game, {}, playing};
}

}  // namespace plimbo::pad
