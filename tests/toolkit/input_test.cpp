#include "toolkit/input.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The name box just opened under a player still at the pad: its controls held then, and those
// pressed in its first second, reach nothing until let go; the keyboard's keys and typed text
// are never kept.
TEST(InputRouter, APadIsKeptFromANameBoxJustOpenedAndTheKeyboardNever) {
    constexpr int kDown = 3;  // a pad's controls, as its reader numbers them
    constexpr int kB = 5;
    constexpr std::uint64_t kOpen = 5000;
    const auto padText = [](const char* text, int control, std::uint64_t at) {
        return InputEvent::Text(text).FromPad(control, at);
    };
    Form f;
    f.router.Look(true, 0);
    f.router.Deliver(InputEvent::Press(kDown, 100));  // the game's drop, held
    f.window.SetFocus(f.name);
    f.router.Look(true, kOpen);
    f.router.Deliver(padText("a", kDown, kOpen + 5000));  // its repeat, however late
    f.router.Deliver(InputEvent::Press(kB, kOpen + tk::kNameBoxQuiet - 1));
    f.router.Deliver(padText("b", kB, kOpen + tk::kNameBoxQuiet - 1));
    f.router.Deliver(InputEvent::Key(tk::vk::kBack).FromPad(kB, kOpen + tk::kNameBoxQuiet));
    f.router.Deliver(InputEvent::Text("K"));
    f.router.Deliver(InputEvent::Key(tk::vk::kBack, /*held=*/true));
    f.router.Deliver(InputEvent::Text("k"));
    EXPECT_EQ(f.name.Text(), "k") << "only the keyboard's";
    f.router.Deliver(InputEvent::Release(kB, kOpen + 6000));
    f.router.Deliver(InputEvent::Press(kB, kOpen + 6000));
    f.router.Deliver(padText("B", kB, kOpen + 6000));
    f.router.Deliver(padText("x", kDown, kOpen + 6000));
    f.router.Deliver(InputEvent::Release(kDown, kOpen + 6000));
    f.router.Deliver(InputEvent::Press(kDown, kOpen + 6000));
    f.router.Deliver(padText("D", kDown, kOpen + 6000));
    EXPECT_EQ(f.name.Text(), "kBD") << "each let go and pressed again";

    // Away in another window and back: the name box is new to the player again.
    f.router.Look(false, kOpen + 7000);
    const std::uint64_t back = kOpen + 8000;
    f.router.Look(true, back);
    f.router.Deliver(InputEvent::Release(kB, back));
    f.router.Deliver(InputEvent::Press(kB, back + tk::kNameBoxQuiet - 1));
    f.router.Deliver(padText("!", kB, back + tk::kNameBoxQuiet - 1));
    EXPECT_EQ(f.name.Text(), "kBD");
}

}  // namespace
