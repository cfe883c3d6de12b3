// The one frameless window: root of the component tree, keyboard focus, timers, message
// boxes and the requests (close, maximise) that the platform carries out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/component.h"
#include "toolkit/timer.h"

namespace tk {

// Virtual-key codes of the keys the game and its controls know.
namespace vk {
inline constexpr int kBack = 8;
inline constexpr int kReturn = 13;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kF1 = 112;
inline constexpr int kF2 = 113;
}  // namespace vk

class Window : public Component {
  public:
    Window(std::string caption, Rect bounds);

    const std::string& Caption() const { return caption_; }
    // The picture the desktop shows for the program; pixels of its bottom-left pixel's colour
    // are see-through.
    const Image& Icon() const { return icon_; }
    void SetIcon(Image icon) { icon_ = std::move(icon); }
    Timers& GetTimers() { return timers_; }
    const Timers& GetTimers() const { return timers_; }

    // The screen the window is on, as the platform reports it (pixels): what Maximise takes.
    void SetScreenSize(int width, int height);
    int ScreenWidth() const { return screenWidth_; }
    int ScreenHeight() const { return screenHeight_; }

    // Events from the platform (or the simulator).
    void Activate();  // the first activation runs the activation handler; later ones nothing
    // The window lost the keyboard focus to another window, or was minimised: the
    // deactivation handler runs (once the window has been active).
    void Deactivate();
    void Resize(int width, int height);
    // A key-down goes to the holder of the focus: the window's key handler, the focused
    // button (Enter or Space click it) or the focused edit box (its key handler; Backspace
    // edits). `wholeCharacter`: Backspace deletes a whole UTF-8 character, not a byte.
    void KeyDown(int key, bool wholeCharacter = true);
    // Typed text goes to the focused edit box and nowhere else.
    void TypeText(std::string_view text);
    // A mouse click at (x, y) in window pixels goes to the topmost shown component there; an
    // enabled button takes the focus and is clicked.
    void Click(int x, int y);
    // The topmost shown component at (x, y), nullptr for the window itself.
    Component* ComponentAt(int x, int y) const;

    // Keyboard focus: nullptr is the window itself.
    Component* Focus() const { return focus_; }
    bool CanFocus(const Component& control) const;
    void SetFocus(Component& control);  // ignored for a hidden or disabled control
    void FocusWindow();
    // The focus returns to the window when its holder is hidden or disabled.
    void CheckFocus();

    // Modal message boxes: queued here, shown by the platform when the handler returns.
    void ShowMessage(std::string text);
    std::vector<std::string> TakeMessages();
    // The message box on view (toolkit/message_box.h), nullptr when there is none. Once the
    // window is closed, it is all that is drawn of it.
    const Component* Modal() const { return modal_; }
    void SetModal(const Component* box) { modal_ = box; }

    void Close() { closed_ = true; }
    bool Closed() const { return closed_; }
    // Takes the whole screen at once (the resize handler runs) and asks the platform to
    // maximise the real window too.
    void Maximise();
    bool TakeMaximiseRequest();

    // Something on view changed since the last frame was drawn.
    bool NeedsRedraw() const { return needsRedraw_; }
    void Drawn() { needsRedraw_ = false; }
    void Invalidate() { needsRedraw_ = true; }
    // The component can be seen: it and its parents shown, no opaque panel above covering it.
    bool OnView(const Component& component) const;
    // Its rectangle in window pixels, clipped to its parents.
    Rect ScreenRect(const Component& component) const;

    std::function<void()> onActivate;
    std::function<void()> onDeactivate;
    std::function<void()> onResize;
    std::function<void(int key)> onKeyDown;

  private:
    std::string caption_;
    Image icon_;
    Timers timers_;
    Component* focus_ = nullptr;
    std::vector<std::string> messages_;
    const Component* modal_ = nullptr;
    int screenWidth_ = 1024;
    int screenHeight_ = 768;
    bool activated_ = false;
    bool closed_ = false;
    bool maximiseRequested_ = false;
    bool needsRedraw_ = true;
};

}  // namespace tk
