// Pad controls pressed on the game's real window as the platform presses them: each press
// read in the scene the window shows at that moment, its actions given in order through the
// toolkit's router, as the keyboard's keys and typed text are.
#pragma once

#include <initializer_list>

#include "pad/mapping.h"
#include "pad/scene.h"
#include "toolkit/input.h"
#include "ui/main_form.h"

namespace plimbo::testing {

inline void PressOnForm(TMainForm& form, std::initializer_list<pad::Control> controls) {
    tk::MessageBoxes boxes(form.window, {[](std::string_view, const tk::Font&) { return 10; },
                                         [](const tk::Font&) { return 12; }});
    tk::InputRouter router(form.window, boxes);
    for (const pad::Control control : controls) {
        const pad::Scene scene =
            pad::SceneOf(form.window, form.PanelIntro, true, form.GameRunning());
        for (const pad::Action& action : pad::ActionsOf(control, scene)) {
            router.Deliver(action.key != 0 ? tk::InputEvent::Key(action.key)
                                           : tk::InputEvent::Text(action.text));
        }
    }
}

}  // namespace plimbo::testing
