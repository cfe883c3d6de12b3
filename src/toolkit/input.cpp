#include "toolkit/input.h"

namespace tk {

KeyTaker KeyTakerOf(const Window& window) {
    if (window.Modal() != nullptr) return KeyTaker::MessageBox;
    const Component* focus = window.Focus();
    if (dynamic_cast<const EditBox*>(focus) != nullptr) return KeyTaker::EditBox;
    if (dynamic_cast<const Button*>(focus) != nullptr) return KeyTaker::Button;
    return KeyTaker::Window;
}

void InputRouter::Deliver(const InputEvent& event) {
    if (MessageBox* box = boxes_.Up()) {
        ToBox(*box, event);
        boxes_.Stepped();
    } else {
        ToWindow(event);
    }
}

void InputRouter::ToBox(MessageBox& box, const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::Key:
            // A key held from before the box came up does not dismiss it unread.
            if (!event.held) box.KeyDown(event.key);
            break;
        case InputEvent::Kind::Click:
            box.Click(event.x, event.y);
            break;
        case InputEvent::Kind::Text:
            break;  // a box has nothing to type into
    }
}

void InputRouter::ToWindow(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::Key:
            // Auto-repeats count as key-downs too.
            window_.KeyDown(event.key, true);
            break;
        case InputEvent::Kind::Click:
            window_.Click(event.x, event.y);
            break;
        case InputEvent::Kind::Text:
            window_.TypeText(event.text);
            break;
    }
}

}  // namespace tk
