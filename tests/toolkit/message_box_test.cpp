/*
 * Drives message wrapping, the modal box and the queue of boxes against a real window tree, with a
 * made-up text measure in place of a font. The wrapping tests call the function directly, while
 * the box tests build a form, put a box over it and read back position, focus and dismissal
 * through the window. A box lives as long as its object: building one adds a child to the window
 * and takes the focus, and leaving its scope undoes both. The queue tests add a second step, since
 * messages go to the window first and reach a box only through TakeQueued and Stepped.
 */
#include "toolkit/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/window.h"

namespace {

using Lines = std::vector<std::string>;

// Every byte one pixel wide, lines ten pixels high: the breaks can be read off the text.
const tk::TextMetrics kBytes{
    [](std::string_view text, const tk::Font&) { return static_cast<int>(text.size()); },
    [](const tk::Font&) { return 10; }};

TEST(WrapText, BreaksBetweenWordsAndInsideOnlyAWordTooWideForALine) {
    struct Case {
        std::string text;
        int width;
        Lines lines;
    };
    const Case cases[] = {
        {"SFX-error. Reinstall Plimbo", 400, {"SFX-error. Reinstall Plimbo"}},
        {"one two three", 7, {"one two", "three"}},
        {"one  two", 20, {"one  two"}},
        {"   spaced   out   ", 7, {"spaced", "out"}},
        {"first\nsecond", 400, {"first", "second"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"a abcdefghij", 4, {"a", "abcd", "efgh", "ij"}},
        // A two-byte character is never split between lines.
        {"ab\xc3\xa9z", 3, {"ab", "\xc3\xa9z"}},
        {"", 400, {""}},
    };
    // The limit of 12 lines is above what any case needs (four at most), so no expected text ends
    // in dots.
    for (const Case& c : cases) {
        EXPECT_EQ(tk::WrapText(c.text, tk::Font{}, c.width, 12, kBytes), c.lines)
            << '"' << c.text << "\" in " << c.width;
    }
}

TEST(WrapText, AMessageOfAnyLengthEndsItsLastShownLineWithDots) {
    const std::string row(5000, 'W');
    const Lines lines =
        tk::WrapText("'" + row + "' is not a valid integer value", tk::Font{}, 40, 3, kBytes);
    ASSERT_EQ(lines.size(), 3u);
    // The opening quote takes one of the 40 columns, which leaves 39 for the row.
    EXPECT_EQ(lines[0], "'" + std::string(39, 'W'));
    EXPECT_EQ(lines[1], std::string(40, 'W'));
    // The dots count towards the width: 37 bytes and 3 dots fill the 40 columns.
    EXPECT_EQ(lines[2], std::string(37, 'W') + "...");
}

// The window comes first because the panel and the edit box are built on it, and members are
// destroyed in reverse order. The edit box is centred on 462 + 50 = 512 and 374 + 10 = 384, so a
// centred box covers it.
struct Form {
    tk::Window window{"Plimbo", {0, 0, 1024, 768}};
    tk::Panel panel{window, "panel", {0, 0, 1024, 768}, true, tk::kBlack};
    tk::EditBox name{panel, "name", {462, 374, 100, 20}, true};  // in the middle
};

TEST(MessageBox, LiesCentredOverTheWindowWithOkFocusedAndGivesTheFocusBack) {
    Form f;
    f.window.SetFocus(f.name);
    {
        tk::MessageBox box(f.window, "Disk full", kBytes);
        const tk::Component* frame = f.window.Children().back();
        EXPECT_EQ(frame->Name(), "MessageBox");
        // Twice the left edge plus the width equals the window's width when centred. An odd
        // remainder costs one: a frame 301 wide at 361 gives 1023.
        EXPECT_NEAR(frame->Left() * 2 + frame->Width(), 1024, 1);
        EXPECT_NEAR(frame->Top() * 2 + frame->Height(), 768, 1);
        EXPECT_EQ(f.window.Focus(), &box.Ok());
        EXPECT_TRUE(f.window.OnView(box.Ok()));
        EXPECT_FALSE(f.window.OnView(f.name)) << "the box lies over what it covers";

        f.window.Resize(800, 600);
        box.Centre();
        EXPECT_NEAR(frame->Left() * 2 + frame->Width(), 800, 1);
    }
    // The child left is the form's panel; the edit box is the panel's child and isn't counted
    // here.
    EXPECT_EQ(f.window.Children().size(), 1u) << "the box is gone";
    EXPECT_EQ(f.window.Focus(), &f.name);
}

TEST(MessageBox, LiesHalfAPixelUpAndLeftWhereTheWindowLeavesAnOddPixel) {
    // Even and odd sizes are both tried, so an odd remainder turns up whatever the frame's own
    // size is.
    for (const int width : {1024, 1025, 800, 801}) {
        for (const int height : {768, 769}) {
            Form f;
            f.window.Resize(width, height);
            const tk::MessageBox box(f.window, "Disk full", kBytes);
            const tk::Component* frame = f.window.Children().back();
            const int left = frame->Left();
            const int right = width - frame->Left() - frame->Width();
            const int top = frame->Top();
            const int bottom = height - frame->Top() - frame->Height();
            // With 725 pixels to spare, the left gets 362 and the right 363, never the other way
            // round.
            EXPECT_TRUE(right == left || right == left + 1)
                << width << " wide: " << left << ", " << right;
            EXPECT_TRUE(bottom == top || bottom == top + 1)
                << height << " high: " << top << ", " << bottom;
        }
    }
}

TEST(MessageBox, EnterSpaceEscOrAClickOnOkDismissItAndNothingElseDoes) {
    Form f;
    for (const int key : {tk::vk::kReturn, tk::vk::kSpace, tk::vk::kEscape}) {
        // A new box for each key starts undismissed, so each key is shown to work alone.
        tk::MessageBox box(f.window, "Permission denied", kBytes);
        for (const int other : {tk::vk::kF1, tk::vk::kLeft, tk::vk::kDown, int{'P'}})
            box.KeyDown(other);
        EXPECT_FALSE(box.Dismissed());
        box.KeyDown(key);
        EXPECT_TRUE(box.Dismissed()) << "key " << key;
    }
    tk::MessageBox box(f.window, "Permission denied", kBytes);
    const tk::Rect ok = f.window.ScreenRect(box.Ok());
    box.Click(ok.left - 5, ok.top - 5);
    box.Click(10, 10);
    EXPECT_FALSE(box.Dismissed());
    box.Click(ok.left + 1, ok.top + 1);
    EXPECT_TRUE(box.Dismissed());
}

TEST(MessageBox, TheFocusTheFormMovedMeanwhileStaysWhereItWent) {
    Form f;
    tk::Button other{f.panel, "other", {200, 10, 50, 20}, true, "Go"};
    f.window.SetFocus(f.name);
    {
        tk::MessageBox box(f.window, "x", kBytes);
        // The box gives the focus back only if it hasn't moved on, so closing must not pull it to
        // the edit box.
        f.window.SetFocus(other);
    }
    EXPECT_EQ(f.window.Focus(), &other);
}

// Joins the lines with nothing between them, so it gives back a wrapped message exactly only when
// no spaces were dropped at the breaks.
std::string Shown(const tk::MessageBox& box) {
    std::string text;
    for (const std::string& line : box.Lines())
        text += line;
    return text;
}

TEST(MessageBoxes, ShowTheQueuedMessagesOneAtATimeInTheirOrder) {
    Form f;
    tk::MessageBoxes boxes(f.window, kBytes);
    boxes.TakeQueued();
    EXPECT_EQ(boxes.Up(), nullptr) << "no message, no box";
    f.window.ShowMessage("first");
    f.window.ShowMessage("second");
    boxes.TakeQueued();
    f.window.ShowMessage("third");  // queued while a box is up
    boxes.TakeQueued();
    for (const char* message : {"first", "second", "third"}) {
        ASSERT_NE(boxes.Up(), nullptr) << message;
        EXPECT_EQ(Shown(*boxes.Up()), message);
        boxes.Up()->KeyDown(tk::vk::kF1);
        boxes.Stepped();
        // Up is asked again after every Stepped, because that call is what replaces a dismissed
        // box with the next message's.
        EXPECT_EQ(Shown(*boxes.Up()), message) << "not dismissed";
        boxes.Up()->KeyDown(tk::vk::kReturn);
        boxes.Stepped();
    }
    EXPECT_FALSE(boxes.Showing());
    EXPECT_EQ(f.window.Children().size(), 1u) << "every box is gone";
}

TEST(MessageBoxes, AVeryLongMessageIsCutBetweenCharacters) {
    Form f;
    tk::MessageBoxes boxes(f.window, kBytes);
    // One byte, then characters of two bytes, so that byte 1000 lies inside one. Appended
    // rather than added: GCC 12 at -O3 warns of a bogus overlap in "a" + a string.
    std::string message = "a";
    for (int k = 0; k < 100000; ++k)
        message += "\xc3\xa9";
    f.window.ShowMessage(message);
    boxes.TakeQueued();
    ASSERT_NE(boxes.Up(), nullptr);
    // One byte and 499 pairs make 999; the next pair fills bytes 999 and 1000, so a cut after 1000
    // bytes would keep half of it.
    std::string shown = message.substr(0, 999);
    shown += "...";
    EXPECT_EQ(Shown(*boxes.Up()), shown);
}

}  // namespace
