/*
 * Sends each key, typed text or click to one receiver, keeps messages and the maximise request
 * until they are taken, and works out where components lie and whether they show. Keys follow
 * focus_, where null stands for the window itself, while clicks search the component tree from the
 * root down. Component rectangles are relative to their parents, so hit testing adds offsets on
 * the way down and ScreenRect adds them on the way up. OnView builds on ScreenRect to find what a
 * panel hides.
 */
#include "toolkit/window.h"

#include <cctype>
#include <utility>

namespace tk {

Window::Window(std::string caption, Rect bounds) : Component(*this), caption_(std::move(caption)) {
    SetBounds(bounds);
    SetFont(Font::Pixels("MS Sans Serif", 11, kBlack));
}

void Window::SetScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
}

void Window::Activate() {
    if (activated_) return;
    // Set before the handler runs, so an activation arriving from inside it cannot start it a
    // second time. Nothing here clears it again.
    activated_ = true;
    if (onActivate) onActivate();
}

void Window::Deactivate() {
    if (activated_ && !closed_ && onDeactivate) onDeactivate();
}

void Window::Resize(int width, int height) {
    // The new bounds go in first because the resize handler reads the size back through Width()
    // and Height().
    SetBounds({Left(), Top(), width, height});
    Invalidate();
    if (onResize) onResize();
}

void Window::KeyDown(int key, bool wholeCharacter) {
    if (closed_) return;
    if (focus_ == nullptr) {
        if (onKeyDown) onKeyDown(key);
    } else if (auto* button = dynamic_cast<Button*>(focus_)) {
        if (key == vk::kReturn || key == vk::kSpace) button->Click();
    } else if (auto* edit = dynamic_cast<EditBox*>(focus_)) {
        // The edit comes before the handler, which therefore sees the text already shortened.
        if (key == vk::kBack) edit->Backspace(wholeCharacter);
        if (edit->onKeyDown) edit->onKeyDown(key);
    }
}

void Window::TypeText(std::string_view text) {
    if (auto* edit = dynamic_cast<EditBox*>(focus_)) edit->Append(text);
}

void Window::Click(int x, int y) {
    if (closed_) return;
    auto* button = dynamic_cast<Button*>(ComponentAt(x, y));
    if (button == nullptr || !button->Enabled()) return;
    // The focus moves first, so a click handler that sets the focus elsewhere has the last word.
    SetFocus(*button);
    button->Click();
}

Component* Window::ComponentAt(int x, int y) const {
    Component* hit = nullptr;
    const Component* parent = this;
    int left = 0;
    int top = 0;
    // Down the tree: at each level the topmost shown child that holds the point.
    for (bool found = true; found;) {
        found = false;
        const auto& children = parent->Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            Component* child = *it;
            Rect rect = child->DrawRect();
            // Child rectangles are relative to the parent: a child at (20, 40) in a panel at (184,
            // 8) is tested at (204, 48).
            rect.left += left;
            rect.top += top;
            if (!child->Visible() || !rect.Contains({x, y, 1, 1})) continue;
            hit = child;
            parent = child;
            left = rect.left;
            top = rect.top;
            found = true;
            break;
        }
    }
    return hit;
}

bool Window::CanFocus(const Component& control) const {
    return control.Showing() && control.Enabled();
}

void Window::SetFocus(Component& control) {
    if (&control == focus_ || !CanFocus(control)) return;
    focus_ = &control;
    Invalidate();
}

void Window::FocusWindow() {
    if (focus_ == nullptr) return;
    focus_ = nullptr;
    Invalidate();
}

void Window::CheckFocus() {
    if (focus_ != nullptr && !CanFocus(*focus_)) FocusWindow();
}

void Window::ShowMessage(std::string text) {
    messages_.push_back(std::move(text));
}

std::vector<std::string> Window::TakeMessages() {
    return std::exchange(messages_, {});
}

void Window::Maximise() {
    maximiseRequested_ = true;
    Resize(screenWidth_, screenHeight_);
}

bool Window::TakeMaximiseRequest() {
    return std::exchange(maximiseRequested_, false);
}

Rect Window::ScreenRect(const Component& component) const {
    Rect rect = component.DrawRect();
    // Stops below the window, whose own position on the screen must not be added. Clipping at each
    // level matters: a 20-wide child at 430 in a 440-wide panel keeps only 10 pixels.
    for (const Component* p = component.Parent(); p != nullptr && p != this; p = p->Parent()) {
        const Rect inParent = p->DrawRect();
        rect.left += inParent.left;
        rect.top += inParent.top;
        rect = rect.Intersect(inParent);
    }
    return rect.Intersect({0, 0, Width(), Height()});
}

bool Window::OnView(const Component& component) const {
    if (!component.Showing()) return false;
    const Rect rect = ScreenRect(component);
    if (rect.Empty()) return false;
    // Panels are opaque: one stacked above the component (or above one of its parents) that
    // covers it hides it. Only windowed siblings can lie above, and they come last.
    for (const Component* c = &component; c->Parent() != nullptr; c = c->Parent()) {
        const auto& siblings = c->Parent()->Children();
        for (auto it = siblings.rbegin(); it != siblings.rend() && *it != c; ++it) {
            const Component* above = *it;
            if (!IsWindowed(above->GetKind())) break;
            // One panel must cover the whole clipped rectangle; two that each hide half of it do
            // not count.
            if (above->GetKind() == Kind::Panel && above->Visible() &&
                ScreenRect(*above).Contains(rect)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace tk
