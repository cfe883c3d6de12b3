#include "toolkit/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tk::InputEvent;

// Every byte one pixel wide, lines ten pixels high.
const tk::TextMetrics kBytes{
    [](std::string_view text, const tk::Font&) { return static_cast<int>(text.size()); },
    [](const tk::Font&) { return 10; }};

// A window with the name box and a button in the middle, where a message box comes up, and
// the router between them and the player.
struct Form {
    Form() {
        window.onKeyDown = [this](int key) { seen.push_back("window " + std::to_string(key)); };
        name.onKeyDown = [this](int key) { seen.push_back("name " + std::to_string(key)); };
        go.onClick = [this] { seen.push_back("go"); };
    }
    // A message, as a handler queues it, shown as the platform shows it after the handler.
    void Message(std::string text) {
        window.ShowMessage(std::move(text));
        boxes.TakeQueued();
    }
    tk::Rect OkOfTheBox() { return window.ScreenRect(boxes.Up()->Ok()); }

    tk::Window window{"Plimbo", {0, 0, 1024, 768}};
    tk::Panel panel{window, "panel", {0, 0, 1024, 768}, true, tk::kBlack};
    tk::EditBox name{panel, "name", {462, 374, 100, 20}, true};
    tk::Button go{panel, "go", {462, 394, 100, 20}, true, "Go"};
    tk::MessageBoxes boxes{window, kBytes};
    tk::InputRouter router{window, boxes};
    std::vector<std::string> seen;
};

TEST(InputRouter, ABoxTakesEveryKeyTextAndClickBeforeTheWindowUntilItIsDismissed) {
    Form f;
    f.window.SetFocus(f.name);
    f.Message("first");
    f.Message("second");
    for (const InputEvent& event :
         {InputEvent::Key('A'), InputEvent::Key(tk::vk::kF2), InputEvent::Text("typed"),
          InputEvent::Click(f.go.Left() + 5, f.go.Top() + 5)}) {
        f.router.Deliver(event);
    }
    EXPECT_EQ(f.seen, std::vector<std::string>{}) << "nothing under the box heard a thing";
    EXPECT_EQ(f.name.Text(), "");

    f.router.Deliver(InputEvent::Key(tk::vk::kReturn));
    ASSERT_TRUE(f.boxes.Showing()) << "the second message shows once the first is dismissed";
    const tk::Rect ok = f.OkOfTheBox();
    f.router.Deliver(InputEvent::Click(ok.left + 1, ok.top + 1));
    EXPECT_FALSE(f.boxes.Showing());

    f.router.Deliver(InputEvent::Text("N"));
    f.router.Deliver(InputEvent::Key(tk::vk::kReturn));
    EXPECT_EQ(f.name.Text(), "N");
    EXPECT_EQ(f.seen, std::vector<std::string>{"name 13"});
}

TEST(InputRouter, AHeldKeyDoesNotDismissABoxButRepeatsInTheWindow) {
    Form f;
    f.Message("Disk full");
    for (const int key : {tk::vk::kReturn, tk::vk::kSpace, tk::vk::kEscape})
        f.router.Deliver(InputEvent::Key(key, /*held=*/true));
    EXPECT_TRUE(f.boxes.Showing()) << "held from before the box came up";
    f.router.Deliver(InputEvent::Key(tk::vk::kEscape));
    EXPECT_FALSE(f.boxes.Showing());

    f.router.Deliver(InputEvent::Key(tk::vk::kLeft, /*held=*/true));
    f.router.Deliver(InputEvent::Key(tk::vk::kLeft, /*held=*/true));
    EXPECT_EQ(f.seen, (std::vector<std::string>{"window 37", "window 37"}));
}

TEST(InputRouter, TextInputIsWantedExactlyWhileTheNameBoxTakesTheKeys) {
    Form f;
    struct Step {
        const char* what;
        tk::KeyTaker taker;
        bool wantsText;
    };
    const auto check = [&](const Step& step) {
        EXPECT_EQ(tk::KeyTakerOf(f.window), step.taker) << step.what;
        EXPECT_EQ(tk::WantsText(f.window), step.wantsText) << step.what;
    };
    check({"the window focused", tk::KeyTaker::Window, false});
    f.window.SetFocus(f.go);
    check({"the button focused", tk::KeyTaker::Button, false});
    f.window.SetFocus(f.name);
    check({"the name box focused", tk::KeyTaker::EditBox, true});
    f.Message("Permission denied");
    check({"a box over the name box", tk::KeyTaker::MessageBox, false});
    f.router.Deliver(InputEvent::Key(tk::vk::kReturn));
    check({"the box dismissed", tk::KeyTaker::EditBox, true});
    f.name.SetEnabled(false);
    check({"the name box disabled", tk::KeyTaker::Window, false});
}

}  // namespace
