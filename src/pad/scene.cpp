/*
 * Decides the context in order of precedence: an unfocused window first, then whatever the toolkit
 * says takes the keys.
 */
#include "pad/scene.h"

#include "toolkit/input.h"

namespace plimbo::pad {

Scene SceneOf(const tk::Window& window, const tk::Component& menu, bool focused, bool playing) {
    if (!focused) return {Context::Away, {}, playing};
    switch (tk::KeyTakerOf(window)) {
        case tk::KeyTaker::MessageBox:
            return {Context::MessageBox, {}, playing};
        case tk::KeyTaker::EditBox:
            // The cast relies on EditBox as the answer meaning that an edit box has the focus.
            return {Context::NameBox, static_cast<const tk::EditBox*>(window.Focus())->Text(),
                    playing};
        case tk::KeyTaker::Button:
            return {Context::Button, {}, playing};
        case tk::KeyTaker::Window:
            break;
    }
    return {menu.Visible() ? Context::Menu : Context::Game, {}, playing};
}

}  // namespace plimbo::pad
