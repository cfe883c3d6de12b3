/*
 * Keeps a tree of window components as plain state and tells the window when a change may alter
 * what is seen. Each constructor links the component into its parent's child list in stacking
 * order, and the destructor unlinks it, so children must be destroyed before their parent. The
 * setters hand their edits to Change, which compares the component's place on view before and
 * after and invalidates the window if needed. Hiding or disabling a component also makes the
 * window check its focus. The derived classes build on those setters and override DrawRect where
 * the drawn area differs from the bounds.
 */
#include "toolkit/component.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "toolkit/look.h"
#include "toolkit/window.h"
#include "utf8/utf8.h"

namespace tk {

bool Rect::Contains(const Rect& other) const {
    return other.left >= left && other.top >= top && other.left + other.width <= left + width &&
           other.top + other.height <= top + height;
}

// Rectangles that don't meet give a zero width or height, never a negative one: {0, 0, 10, 10}
// with {20, 5, 10, 10} gives {20, 5, 0, 5}, for which Empty() is true.
Rect Rect::Intersect(const Rect& other) const {
    const int l = std::max(left, other.left);
    const int t = std::max(top, other.top);
    const int r = std::min(left + width, other.left + other.width);
    const int b = std::min(top + height, other.top + other.height);
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

// Adding 48, half the divisor, rounds to the nearest point: 11 pixels give 840 / 96, so 8 points.
Font Font::Pixels(std::string face, int pixels, Rgb colour, bool bold, bool italic) {
    return {std::move(face), pixels, (pixels * 72 + 48) / 96, bold, italic, colour};
}

Font Font::Points(std::string face, int points, Rgb colour, bool bold) {
    return {std::move(face), PointsToPixels(points), points, bold, false, colour};
}

Component::Component(Window& self)
    : window_(self), kind_(Kind::Window), name_("Window"), bounds_{} {}

// The font is copied from the parent at this moment; a later change to the parent's font does not
// reach the child.
Component::Component(Component& parent, Kind kind, std::string name, Rect bounds, bool visible)
    : window_(parent.window_),
      parent_(&parent),
      kind_(kind),
      name_(std::move(name)),
      bounds_(bounds),
      visible_(visible),
      font_(parent.font_) {
    // Keep the children in stacking order: windowed controls above pictures and labels, and
    // within each group the later one above.
    auto& siblings = parent.children_;
    // Windowed children go at the end, others just before the first windowed one: a picture added
    // to {label, button} gives {label, picture, button}. The search relies on every earlier
    // insertion having kept the two groups apart.
    auto at = siblings.end();
    if (!IsWindowed(kind)) {
        at = std::find_if(siblings.begin(), siblings.end(),
                          [](const Component* c) { return IsWindowed(c->kind_); });
    }
    siblings.insert(at, this);
}

Component::~Component() {
    assert(children_.empty() &&
           "a component outlives its parent: declare the parent before its children");
    if (parent_ == nullptr) return;  // the window itself
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    if (window_.Focus() == this) window_.FocusWindow();
}

// The view is tested on both sides of the edit because a component that moves away or hides must
// be cleared from where it was, and one that appears must be drawn.
template <class Apply>
void Component::Change(Apply&& apply) {
    // Once a redraw is due there is nothing more to work out: a tick changes many cells.
    if (window_.NeedsRedraw()) {
        apply();
        return;
    }
    const bool wasOnView = window_.OnView(*this);
    apply();
    if (wasOnView || window_.OnView(*this)) window_.Invalidate();
}

void Component::SetLeft(int left) {
    if (left != bounds_.left) Change([&] { bounds_.left = left; });
}
void Component::SetTop(int top) {
    if (top != bounds_.top) Change([&] { bounds_.top = top; });
}
void Component::SetWidth(int width) {
    if (width != bounds_.width) Change([&] { bounds_.width = width; });
}
void Component::SetHeight(int height) {
    if (height != bounds_.height) Change([&] { bounds_.height = height; });
}
void Component::SetBounds(Rect bounds) {
    if (bounds != bounds_) Change([&] { bounds_ = bounds; });
}

void Component::SetVisible(bool visible) {
    if (visible == visible_) return;
    Change([&] { visible_ = visible; });
    // Comes after the flag has changed, so that the window's check sees the component as hidden.
    if (!visible) window_.CheckFocus();
}

bool Component::Showing() const {
    for (const Component* c = this; c != nullptr; c = c->parent_) {
        if (!c->visible_) return false;
    }
    return true;
}

void Component::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    Change([&] { enabled_ = enabled; });
    if (!enabled) window_.CheckFocus();
}

void Component::SetColour(Rgb colour) {
    if (colour != colour_) Change([&] { colour_ = colour; });
}

// Font has no equality operator, so unlike the other setters this one treats each call as a
// change.
void Component::SetFont(Font font) {
    Change([&] { font_ = std::move(font); });
}

void Component::SetFontColour(Rgb colour) {
    if (colour != font_.colour) Change([&] { font_.colour = colour; });
}

void Component::SetFontPoints(int points) {
    if (points == font_.points) return;
    Change([&] {
        font_.points = points;
        // Both sizes must move together: 10 points give 996 / 72, so 13 pixels.
        font_.pixels = PointsToPixels(points);
    });
}

Picture::Picture(Component& parent, std::string name, Rect bounds, bool visible, Look look)
    : Component(parent, Kind::Picture, std::move(name), bounds, visible), look_(look) {}

void Picture::SetPicture(Image picture) {
    Change([&] { picture_ = std::move(picture); });
    // Reads picture_, since the argument has been moved from. A null picture leaves the size as it
    // was.
    if (look_.sizesToPicture && picture_) {
        SetWidth(picture_->Width());
        SetHeight(picture_->Height());
    }
}

void Picture::SetTransparent(bool transparent) {
    if (transparent != look_.transparent) Change([&] { look_.transparent = transparent; });
}

Rect Picture::DrawRect() const {
    // The result is in the parent's own pixels, hence the origin 0, 0; the component's bounds play
    // no part.
    if (look_.fillsParent && Parent() != nullptr) {
        return {0, 0, Parent()->Width(), Parent()->Height()};
    }
    return Bounds();
}

Label::Label(Component& parent, std::string name, Rect bounds, bool visible, std::string caption,
             Font font, Look look)
    : Component(parent, Kind::Label, std::move(name), bounds, visible),
      caption_(std::move(caption)),
      look_(look) {
    SetFont(std::move(font));
}

Rect Label::DrawRect() const {
    if (!look_.sizesToText) return Bounds();
    // The platform measures the text; a box sure to hold it is enough to tell whether the
    // label is on view.
    const int pixels = GetFont().pixels;
    // Allows one character height of width per byte, so UTF-8 text only makes the box larger: five
    // bytes at 11 pixels reserve 55 by 22.
    return {Left(), Top(), std::max(Width(), static_cast<int>(caption_.size()) * pixels),
            std::max(Height(), 2 * pixels)};
}

void Label::SetCaption(std::string caption) {
    if (caption != caption_) Change([&] { caption_ = std::move(caption); });
}

Panel::Panel(Component& parent, std::string name, Rect bounds, bool visible, Rgb colour, Edge edge)
    : Component(parent, Kind::Panel, std::move(name), bounds, visible), edge_(edge) {
    SetColour(colour);
}

EditBox::EditBox(Component& parent, std::string name, Rect bounds, bool visible)
    : Component(parent, Kind::EditBox, std::move(name), bounds, visible) {
    SetColour(look::kWell);
    SetFontColour(look::kText);
}

// Goes through Append so that the length limit and the dropping of control bytes apply here too.
void EditBox::SetText(std::string_view text) {
    if (text == text_) return;
    Change([&] { text_.clear(); });
    Append(text);
}

void EditBox::Append(std::string_view text) {
    // The min keeps the unsigned subtraction from wrapping when the limit was lowered below the
    // length already held; the room is then 0.
    const std::size_t room =
        maxLength_ == 0 ? std::string::npos : maxLength_ - std::min(maxLength_, text_.size());
    std::string kept;
    // Dropped bytes use up no room: with a limit of 5 and "abc" held, appending "d", a line end
    // and "efg" leaves "abcde".
    for (const char c : text) {
        if (kept.size() == room) break;
        // Without the cast, bytes of 128 and above would be negative where char is signed, and
        // UTF-8 text would be dropped.
        if (static_cast<unsigned char>(c) >= 32) kept += c;
    }
    if (!kept.empty()) Change([&] { text_ += kept; });
}

void EditBox::Backspace(bool wholeCharacter) {
    if (text_.empty()) return;
    Change([&] {
        std::size_t cut = text_.size() - 1;
        // Back over UTF-8 continuation bytes (10xxxxxx) to the character's first byte.
        if (wholeCharacter) cut = plimbo::utf8::StartOf(text_, cut);
        text_.erase(cut);
    });
}

Button::Button(Component& parent, std::string name, Rect bounds, bool visible, std::string caption)
    : Component(parent, Kind::Button, std::move(name), bounds, visible),
      caption_(std::move(caption)) {
    SetColour(look::kNight);
    SetFontColour(look::kGold);
}

void Button::Click() {
    if (onClick) onClick();
}

// The number of rows is fixed here, each starting as an empty string; itemCount must not be
// negative, as the cast would turn it into a huge size.
ListBox::ListBox(Component& parent, std::string name, Rect bounds, bool visible, int itemHeight,
                 Font font, int itemCount)
    : Component(parent, Kind::ListBox, std::move(name), bounds, visible),
      items_(static_cast<std::size_t>(itemCount)),
      itemHeight_(itemHeight) {
    SetFont(std::move(font));
}

const std::string& ListBox::Item(int row) const {
    assert(row >= 0 && row < static_cast<int>(items_.size()) && "list row out of range");
    return items_[static_cast<std::size_t>(row)];
}

void ListBox::SetItem(int row, std::string text) {
    assert(row >= 0 && row < static_cast<int>(items_.size()) && "list row out of range");
    auto& item = items_[static_cast<std::size_t>(row)];
    if (item != text) Change([&] { item = std::move(text); });
}

}  // namespace tk
