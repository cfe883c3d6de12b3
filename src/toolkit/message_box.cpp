/*
 * Wraps a message into lines, lays a box out round them and shows queued messages one after
 * another. A box measures its text first, derives every size from that, then makes itself the
 * window's modal component and takes the focus; its destructor undoes both. Messages go from the
 * window's queue to `waiting_` and from there into `box_`, which holds one at a time. Dismissal
 * only sets a flag, and the box lives on until Stepped finds it set.
 */
#include "toolkit/message_box.h"

#include <algorithm>
#include <utility>

#include "toolkit/look.h"
#include "toolkit/window.h"
#include "utf8/utf8.h"

namespace tk {

namespace {

// The box's measures, in window pixels.
constexpr int kMargin = 12;         // around the text and the button
constexpr int kEdge = 4;            // the frame round the box, as wide as the panels'
constexpr int kCaptionHeight = 22;  // the caption bar, the box's frame included
constexpr int kWrapWidth = 400;     // a line of the message, at most
constexpr int kLeastWidth = 180;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
// A message of any length keeps the box on the screen: a damaged high-score file can put a
// line of thousands of characters into one.
constexpr std::size_t kMostLines = 12;

}  // namespace

// Gathers words in `line` and moves it to `lines` when the next word no longer fits. With room for
// 11 equal characters, "hello brave world" gives "hello brave" and "world": the space after
// "brave" is added, then taken off again when "world" does not fit.
std::vector<std::string> WrapText(std::string_view text, const Font& font, int width,
                                  std::size_t maxLines, const TextMetrics& metrics) {
    std::vector<std::string> lines;
    std::string line;
    const auto fits = [&](std::string_view candidate) {
        return metrics.width(candidate, font) <= width;
    };
    const auto endLine = [&] {
        lines.push_back(std::move(line));
        // A moved-from string has no certain content, so it is emptied before reuse.
        line.clear();
    };
    std::size_t at = 0;
    // Goes one line past the limit on purpose: with a limit of 12 it stops at 13 finished lines,
    // and the surplus tells the end of the function that text was cut.
    while (at < text.size() && lines.size() <= maxLines) {
        if (text[at] == '\n') {
            endLine();
            ++at;
            continue;
        }
        if (text[at] == ' ') {
            // Spaces that would begin a line are dropped; those between words are kept, however
            // many.
            if (!line.empty()) line += ' ';
            ++at;
            continue;
        }
        // The last word has no space or newline after it, so the search finds nothing and the
        // text's end is taken instead.
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        at = end;
        if (fits(line + std::string(word))) {
            line += word;
            continue;
        }
        // Trailing spaces do not move the word to the next line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        if (!line.empty()) endLine();
        if (fits(word)) {
            line = word;
            continue;
        }
        // A word wider than a line is broken between its characters.
        for (std::size_t c = 0; c < word.size() && lines.size() <= maxLines;) {
            const std::size_t bytes = plimbo::utf8::EndOf(word, c) - c;
            const std::string_view character = word.substr(c, bytes);
            // An empty line takes its character even when that alone is too wide; otherwise the
            // loop would add empty lines. What is left in `line` afterwards can be joined by the
            // next word.
            if (!line.empty() && !fits(line + std::string(character))) endLine();
            line += character;
            c += bytes;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    // An empty text still gives one empty line, while a newline at the very end adds none after
    // it.
    if (!line.empty() || lines.empty()) endLine();
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
        std::string& last = lines.back();
        // Takes whole characters off the end until the dots fit too; stops at an empty line, which
        // then holds the dots alone.
        while (!last.empty() && !fits(last + "...")) {
            last.resize(plimbo::utf8::StartOf(last, last.size() - 1));
        }
        last += "...";
    }
    return lines;
}

MessageBox::MessageBox(Window& window, std::string_view text, const TextMetrics& metrics)
    : window_(window),
      focusBefore_(window.Focus()),
      lines_(WrapText(text, window.GetFont(), kWrapWidth, kMostLines, metrics)),
      frame_(window, "MessageBox", {}, true, look::kNight, Panel::Edge::Frame),
      captionBar_(frame_, "MessageCaptionBar", {}, true, look::kCaptionBar),
      caption_(captionBar_, "MessageCaption", {}, true, window.Caption(),
               Font::Pixels(window.GetFont().face, window.GetFont().pixels, look::kGold, true),
               {.transparent = true}),
      ok_(frame_, "MessageOK", {}, true, "OK") {
    // Only the colour differs from the font the lines were wrapped in, so the widths measured
    // there still hold.
    Font font = window.GetFont();
    font.colour = look::kText;
    const int lineHeight = metrics.lineHeight(font);
    int textWidth = 0;
    for (const std::string& line : lines_)
        textWidth = std::max(textWidth, metrics.width(line, font));
    // The widest of three needs: with a longest line of 300 and a caption of 200, the text asks
    // for 300 + 2 * 16 = 332 and the caption for 248, so the box is 332 wide.
    const int width = std::max({kLeastWidth, textWidth + 2 * (kEdge + kMargin),
                                metrics.width(window.Caption(), caption_.GetFont()) + 4 * kMargin});
    // Heights add up downwards: three lines of 16 start at 34, the button at 34 + 48 + 12 = 94,
    // and the frame is 94 + 23 + 12 + 4 = 133 high.
    const int textTop = kCaptionHeight + kMargin;
    const int buttonTop = textTop + static_cast<int>(lines_.size()) * lineHeight + kMargin;
    frame_.SetBounds({0, 0, width, buttonTop + kButtonHeight + kMargin + kEdge});
    // The caption bar lies inside the box's frame.
    const int barHeight = kCaptionHeight - kEdge;
    captionBar_.SetBounds({kEdge, kEdge, width - 2 * kEdge, barHeight});
    caption_.SetBounds({6, (barHeight - lineHeight) / 2, width - 2 * kEdge - 12, lineHeight});
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const int top = textTop + static_cast<int>(i) * lineHeight;
        text_.push_back(std::make_unique<Label>(
            frame_, "MessageText", Rect{kEdge + kMargin, top, textWidth, lineHeight}, true,
            lines_[i], font, Label::Look{.transparent = true}));
    }
    ok_.SetFont(font);
    ok_.SetFontColour(look::kGold);
    ok_.SetBounds({(width - kButtonWidth) / 2, buttonTop, kButtonWidth, kButtonHeight});
    // Sets the flag and no more, since letting the box go here would destroy the button while its
    // own handler runs.
    ok_.onClick = [this] { dismissed_ = true; };
    // Needs the frame's final width and height, so it follows SetBounds.
    Centre();
    window_.SetModal(&frame_);
    window_.SetFocus(ok_);
    window_.Invalidate();
}

MessageBox::~MessageBox() {
    if (window_.Modal() == &frame_) window_.SetModal(nullptr);
    if (window_.Focus() == &ok_) {
        // The earlier holder may have been hidden or disabled while the box was up; then, or if
        // the window itself had the focus, the window takes it.
        if (focusBefore_ != nullptr && window_.CanFocus(*focusBefore_)) {
            window_.SetFocus(*focusBefore_);
        } else {
            window_.FocusWindow();
        }
    }
    window_.Invalidate();
}

void MessageBox::KeyDown(int key) {
    if (key == vk::kReturn || key == vk::kSpace || key == vk::kEscape) dismissed_ = true;
}

void MessageBox::Click(int x, int y) {
    // A click elsewhere is dropped here, so nothing behind the box receives it.
    if (window_.ComponentAt(x, y) == &ok_) ok_.Click();
}

void MessageBox::Centre() {
    // A closed window shows nothing but the box, on the whole screen.
    const bool closed = window_.Closed();
    const int width = closed ? window_.ScreenWidth() : window_.Width();
    const int height = closed ? window_.ScreenHeight() : window_.Height();
    // A box 332 wide in a window of 640 stands at 154; in one of 320 it stands at -6, cut evenly
    // on both sides.
    frame_.SetLeft((width - frame_.Width()) / 2);
    frame_.SetTop((height - frame_.Height()) / 2);
}

void MessageBoxes::TakeQueued() {
    for (std::string& message : window_.TakeMessages())
        waiting_.push_back(std::move(message));
    // A box already up stays, and the new messages wait behind it until Stepped.
    if (!box_) ShowNext();
}

void MessageBoxes::Stepped() {
    if (box_ && box_->Dismissed()) ShowNext();
}

void MessageBoxes::ShowNext() {
    // The old box goes first: its destructor hands the focus back, and only then does the next box
    // note who holds it. With nothing waiting, no box is left up.
    box_.reset();
    if (waiting_.empty()) return;
    std::string message = std::move(waiting_.front());
    waiting_.pop_front();
    // Not inside a UTF-8 character.
    if (message.size() > kMostShown)
        message = message.substr(0, plimbo::utf8::StartOf(message, kMostShown)) + "...";
    // The box keeps its own wrapped lines, so `message` may end with this call.
    box_.emplace(window_, message, metrics_);
}

}  // namespace tk
