// The modal message box as it shows in the window: a caption bar, the message in lines that
// fit, and an OK button. The platform makes one over the window's other components for each
// message the window queues, and lets it go once it is dismissed.
#pragma once

#include <functional>
#include <memory>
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

}  // namespace tk
