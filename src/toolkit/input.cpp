/*
 * Sends each input event either to the message box on view or to the window. A pad's event first
 * passes PadLets, which keeps the guard up to date with presses, releases and the name box; the
 * keyboard's and mouse's events skip it. After a box has had its event, the queue is stepped so
 * that a dismissed box gives way to the next.
 */
#include "toolkit/input.h"

namespace tk {

KeyTaker KeyTakerOf(const Window& window) {
    // Asked before the focus, because a box gives the focus to its own OK button and would
    // otherwise be answered as Button.
    if (window.Modal() != nullptr) return KeyTaker::MessageBox;
    const Component* focus = window.Focus();
    if (dynamic_cast<const EditBox*>(focus) != nullptr) return KeyTaker::EditBox;
    if (dynamic_cast<const Button*>(focus) != nullptr) return KeyTaker::Button;
    return KeyTaker::Window;
}

void InputRouter::Deliver(const InputEvent& event) {
    if (event.pad && !PadLets(event)) return;
    if (MessageBox* box = boxes_.Up()) {
        ToBox(*box, event);
        // May destroy `box` and build the next one, so `box` must not be used after this.
        boxes_.Stepped();
    } else {
        ToWindow(event);
    }
}

void InputRouter::Look(bool focused, std::uint64_t now) {
    focused_ = focused;
    guard_.See(focused_ && KeyTakerOf(window_) == KeyTaker::EditBox, now);
}

// Whether a pad's event goes on; a control's press and release themselves never do.
bool InputRouter::PadLets(const InputEvent& event) {
    // Comes before the switch: a box that has just opened must copy the controls held until now
    // before this press is added to them.
    guard_.See(focused_ && KeyTakerOf(window_) == KeyTaker::EditBox, event.at);
    switch (event.kind) {
        case InputEvent::Kind::Press:
            // The answer is dropped, as the key or text that the press makes comes as an event of
            // its own and is judged by Lets below.
            guard_.Press(*event.pad, event.at);
            return false;
        case InputEvent::Kind::Release:
            guard_.Release(*event.pad);
            return false;
        default:
            return guard_.Lets(*event.pad);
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
        case InputEvent::Kind::Press:
        case InputEvent::Kind::Release:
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
        case InputEvent::Kind::Press:
        case InputEvent::Kind::Release:
            break;
    }
}

}  // namespace tk
