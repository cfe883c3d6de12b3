/*
 * Checks a window's tree of components: stacking, focus, the routing of keys and clicks, redraw
 * requests, clipping and lifetimes. Most tests build a fresh Tree, whose upper panel starts
 * hidden, and change it step by step, so later expectations rest on the state left by earlier
 * lines. Children are placed relative to their parent, while clicks and screen rectangles are in
 * window coordinates. Showing the upper panel covers the lower one and puts the edit box and the
 * button within reach of focus and clicks.
 */
#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/solid_image.h"

namespace {

using tk::Rect;

// A small window: a picture and a label under two panels, one holding an edit box and a
// button.
struct Tree {
    // Parents are declared before their children, so that destruction in reverse order removes
    // each child while its parent still stands. On the screen the cell spans 10 to 30 both ways,
    // and the upper panel, 200 by 200 from the corner, covers the whole lower panel.
    tk::Window window{"test", {0, 0, 400, 300}};
    tk::Picture back{window, "back", {0, 0, 400, 300}, true, {}};
    tk::Panel lower{window, "lower", {10, 10, 100, 100}, true, tk::kBlack};
    tk::Picture cell{lower, "cell", {0, 0, 20, 20}, true, {}};
    tk::Label note{window, "note", {5, 5, 50, 20}, true, "x", tk::Font{}, {}};
    tk::Panel upper{window, "upper", {0, 0, 200, 200}, false, tk::kBlack};
    tk::EditBox edit{upper, "edit", {0, 0, 50, 20}, true};
    tk::Button button{upper, "button", {0, 30, 50, 20}, true, "OK"};
};

// Lists the direct children in stacking order, the lowest first.
std::vector<std::string> Names(const tk::Component& parent) {
    std::vector<std::string> names;
    for (const tk::Component* child : parent.Children())
        names.push_back(child->Name());
    return names;
}

TEST(Window, PanelsLieAbovePicturesAndLabelsLaterAboveEarlier) {
    Tree t;
    // The note was created after the lower panel but is placed beneath it.
    EXPECT_EQ(Names(t.window), (std::vector<std::string>{"back", "note", "lower", "upper"}));
}

TEST(Window, FocusReturnsToTheWindowWhenItsHolderIsHiddenOrDisabled) {
    Tree t;
    t.window.SetFocus(t.button);
    // A null focus means that the window itself holds it, so a refused request leaves it null.
    EXPECT_EQ(t.window.Focus(), nullptr) << "a control in a hidden panel cannot take the focus";
    t.upper.Show();
    t.window.SetFocus(t.button);
    ASSERT_EQ(t.window.Focus(), &t.button);
    t.upper.Hide();  // a parent hidden
    EXPECT_EQ(t.window.Focus(), nullptr);

    t.upper.Show();
    t.window.SetFocus(t.edit);
    t.edit.SetEnabled(false);
    EXPECT_EQ(t.window.Focus(), nullptr);
}

TEST(Window, KeysGoToTheFocusHolder) {
    Tree t;
    std::vector<std::string> seen;
    t.window.onKeyDown = [&](int key) { seen.push_back("window " + std::to_string(key)); };
    t.edit.onKeyDown = [&](int key) { seen.push_back("edit " + std::to_string(key)); };
    t.button.onClick = [&] { seen.push_back("click"); };
    t.upper.Show();

    // With no focus holder, the key reaches the window's own handler. Once a button has the focus,
    // the same key reaches neither handler.
    t.window.KeyDown(65);
    t.window.TypeText("lost");  // no edit box has the focus
    t.window.SetFocus(t.button);
    t.window.KeyDown(65);  // nothing
    t.window.KeyDown(tk::vk::kSpace);
    t.window.KeyDown(tk::vk::kReturn);
    t.window.SetFocus(t.edit);
    t.window.TypeText("N\xc3\xa9");
    t.window.KeyDown(tk::vk::kBack);  // the whole two-byte character
    t.window.KeyDown(tk::vk::kReturn);
    // Typed text is not reported as keys: the edit box's handler hears of Backspace (8) and Return
    // (13) only.
    EXPECT_EQ(seen, (std::vector<std::string>{"window 65", "click", "click", "edit 8", "edit 13"}));
    EXPECT_EQ(t.edit.Text(), "N");

    t.edit.SetText("N\xc3\xa9");
    t.window.KeyDown(tk::vk::kBack, false);  // byte by byte
    EXPECT_EQ(t.edit.Text(), "N\xc3");
}

TEST(EditBox, DropsControlBytesAndHoldsNoMoreThanItsLimit) {
    struct TTyped {
        std::size_t Limit;
        std::vector<std::string> Pieces;
        std::string Held;
    };
    // A limit of 0 means no limit. Control bytes are dropped before counting, so "\r\rCDE" after
    // "AB" still adds "CD" under a limit of 4. The byte 0x7f is kept. The literal is split before
    // "E", which would otherwise be read as a digit of the \x1a escape, and the string with a zero
    // byte needs its length given.
    const TTyped cases[] = {
        {0,
         {"A\rB\nC\tD\x1a"
          "E",
          std::string("\0F\x1f", 3), " \x7f\xc3\xa9"},
         "ABCDEF \x7f\xc3\xa9"},
        {4, {"AB", "\r\rCDE", "F"}, "ABCD"},
        {4, {"ABCD", "E"}, "ABCD"},
        {3, {"\xc3\xa9\xc3\xa9"}, "\xc3\xa9\xc3"},  // bytes, as the box counts them
        {4000, {std::string(20000, 'N')}, std::string(4000, 'N')},
    };
    for (const TTyped& c : cases) {
        Tree t;
        t.edit.SetMaxLength(c.Limit);
        for (const std::string& piece : c.Pieces)
            t.edit.Append(piece);
        EXPECT_EQ(t.edit.Text(), c.Held) << "limit " << c.Limit;
    }
    Tree t;
    t.edit.SetMaxLength(2);
    t.edit.SetText("\rABC");
    EXPECT_EQ(t.edit.Text(), "AB") << "set as a whole, by the same rules";
}

TEST(Window, AClickGoesToTheTopmostShownComponentAndPressesAButton) {
    Tree t;
    int clicks = 0;
    t.button.onClick = [&] { ++clicks; };
    // The point (20, 20) lies in the cell, while (7, 7) lies in the note but short of the lower
    // panel, which starts at 10.
    EXPECT_EQ(t.window.ComponentAt(20, 20), &t.cell) << "the hidden upper panel takes no clicks";
    EXPECT_EQ(t.window.ComponentAt(300, 250), &t.back);
    EXPECT_EQ(t.window.ComponentAt(7, 7), &t.note) << "a label below the panels, outside them";
    t.window.Click(10, 40);
    EXPECT_EQ(clicks, 0);

    t.upper.Show();
    EXPECT_EQ(t.window.ComponentAt(20, 10), &t.edit);
    // This is the same point as the earlier click, inside the button, which spans 30 to 50
    // downwards. Only showing its panel lets the click through.
    t.window.Click(10, 40);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(t.window.Focus(), &t.button) << "a clicked button takes the focus";
    t.button.SetEnabled(false);
    t.window.Click(10, 40);
    EXPECT_EQ(clicks, 1) << "a disabled button is not pressed";
}

TEST(Window, OnlyChangesThatCanBeSeenAskForARedraw) {
    Tree t;
    t.window.Drawn();
    t.upper.Show();  // covers the lower panel and everything in it
    EXPECT_TRUE(t.window.NeedsRedraw());
    t.window.Drawn();

    // At left 40 the cell spans 50 to 70 on the screen, still wholly beneath the upper panel.
    t.cell.Hide();  // under the upper panel
    t.cell.SetLeft(40);
    t.edit.SetText("");  // unchanged
    EXPECT_FALSE(t.window.NeedsRedraw());

    // The upper panel now ends at 60, so the cell's strip from 60 to 70 would show. Drawn clears
    // the request made by the resizing, so that the next one can come only from showing the cell.
    t.upper.SetWidth(60);  // the lower panel now shows beside it
    t.window.Drawn();
    t.cell.Show();
    EXPECT_TRUE(t.window.NeedsRedraw());
}

TEST(Window, ScreenRectsAreClippedToParents) {
    Tree t;
    t.cell.SetBounds({90, 90, 20, 20});
    // The cell starts at 10 + 90 = 100 and would reach 120, but the lower panel ends at 110, which
    // leaves 10 pixels each way.
    EXPECT_EQ(t.window.ScreenRect(t.cell), (Rect{100, 100, 10, 10}));
}

TEST(Window, ASizingPictureTakesItsBitmapsSize) {
    Tree t;
    tk::Picture sized(t.window, "sized", {0, 0, 5, 5}, true, {.sizesToPicture = true});
    sized.SetPicture(plimbo::testing::SolidImage(70, 100, tk::kWhite));
    EXPECT_EQ(sized.Bounds(), (Rect{0, 0, 70, 100}));
    tk::Picture other(t.window, "other", {0, 0, 5, 5}, true, {});
    other.AssignPicture(sized);
    EXPECT_EQ(other.GetPicture(), sized.GetPicture()) << "a copy shares the one bitmap";
    // Without sizesToPicture the bounds stay as given, even when the picture assigned is larger.
    EXPECT_EQ(other.Width(), 5);
}

// Components register with their parent: one that goes first leaves its parent's children
// and the focus, and a parent that goes before its children stops a debug build, naming the
// fix.
TEST(ComponentLifetime, AComponentThatGoesFirstLeavesItsParentAndTheFocus) {
    Tree t;
    {
        tk::Button extra{t.window, "extra", {0, 0, 10, 10}, true, "X"};
        t.window.SetFocus(extra);
        ASSERT_EQ(t.window.Focus(), &extra);
        ASSERT_EQ(Names(t.window),
                  (std::vector<std::string>{"back", "note", "lower", "upper", "extra"}));
    }
    EXPECT_EQ(Names(t.window), (std::vector<std::string>{"back", "note", "lower", "upper"}));
    EXPECT_EQ(t.window.Focus(), nullptr);
    // Looking up a point walks the remaining children, so it would touch the destroyed button if
    // the window still listed it.
    EXPECT_EQ(t.window.ComponentAt(300, 250), &t.back) << "the tree holds no dangling child";
}

#ifndef NDEBUG
// This is a function of its own because the commas inside the braces would split the arguments of
// the EXPECT_DEATH macro. The panel is held by pointer so that it can be destroyed while its child
// is still in scope.
void ParentGoesBeforeItsChild() {
    tk::Window window{"test", {0, 0, 100, 100}};
    auto panel = std::make_unique<tk::Panel>(window, "panel", Rect{0, 0, 50, 50}, true, tk::kBlack);
    tk::Picture child{*panel, "child", {0, 0, 10, 10}, true, {}};
    panel.reset();
}
#endif

TEST(ComponentLifetimeDeathTest, AParentThatGoesBeforeItsChildFailsAnAssertion) {
#ifdef NDEBUG
    // With NDEBUG defined, assert compiles to nothing, so there would be no death to expect.
    GTEST_SKIP() << "assertions are off in this build";
#else
    EXPECT_DEATH(ParentGoesBeforeItsChild(), "declare the parent before its children");
#endif
}

}  // namespace
