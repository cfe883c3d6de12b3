// The modal message box as it shows in the window: a caption bar, the message in lines that
// fit, and an OK button. One is made over the window's other components for each message the
// window queues, and let go once it is dismissed (MessageBoxes).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/component.h"

namespace tk {

class Window;

// How wide a line of text is drawn in a font, and how high its lines are: window pixels.
struct TextMetrics {
    std::function<int(std::string_view text, const Font& font)> width;
    std::function<int(const Font& font)> lineHeight;
};

// The text in lines no wider than `width`, broken between words, and inside a word only where
// the word alone is wider. At most `maxLines`: a longer text ends its last line with "...".
std::vector<std::string> WrapText(std::string_view text, const Font& font, int width,
                                  std::size_t maxLines, const TextMetrics& metrics);

class MessageBox {
  public:
    // Shows `text` centred over the window, the OK button focused.
    MessageBox(Window& window, std::string_view text, const TextMetrics& metrics);
    // The focus goes back where it was, unless it has been moved meanwhile.
    ~MessageBox();
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    // While the box is up it takes every key and click. Enter, Space (OK is focused) and Esc
    // dismiss it, and so does a click on OK; nothing else does anything.
    void KeyDown(int key);
    void Click(int x, int y);  // window pixels
    bool Dismissed() const { return dismissed_; }

    // Centred over the window again, after a change of its size; over the screen once the
    // window is closed.
    void Centre();

    const std::vector<std::string>& Lines() const { return lines_; }
    const Button& Ok() const { return ok_; }

  private:
    Window& window_;
    Component* focusBefore_;
    std::vector<std::string> lines_;
    Panel frame_;  // first: the parts below are its children and go before it
    Panel captionBar_;
    Label caption_;
    std::vector<std::unique_ptr<Label>> text_;
    Button ok_;
    bool dismissed_ = false;
};

// The messages a window's handlers queue, shown one box at a time in the order they were
// queued. The event loop goes on meanwhile, so that the window is drawn and a quit signal is
// heard.
class MessageBoxes {
  public:
    // A box shows at most this much of its message: a damaged high-score file can put a line
    // of any length into one.
    static constexpr std::size_t kMostShown = 1000;  // bytes

    MessageBoxes(Window& window, TextMetrics metrics)
        : window_(window), metrics_(std::move(metrics)) {}

    // Takes the messages the window's handlers queued; the first shows if no box is up.
    void TakeQueued();
    // The box on view, or nullptr.
    MessageBox* Up() { return box_ ? &*box_ : nullptr; }
    bool Showing() const { return box_.has_value(); }
    // After a step of the box on view: once it is dismissed, the next message shows.
    void Stepped();

  private:
    void ShowNext();

    Window& window_;
    TextMetrics metrics_;
    std::deque<std::string> waiting_;  // behind the one on view
    std::optional<MessageBox> box_;
};

}  // namespace tk
