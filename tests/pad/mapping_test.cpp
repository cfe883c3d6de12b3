// What each pad control does where: the keys the keyboard would press there, and through a
// real window the commands those keys give.
#include "pad/mapping.h"

#include <gtest/gtest.h>

#include "pad/scene.h"
#include "support/form_fixture.h"
#include "support/pad_press.h"
#include "toolkit/message_box.h"
#include "toolkit/window.h"

namespace plimbo::pad {
namespace {

namespace vk = tk::vk;

// The looping tests below cover just the controls listed here, so a control added to the enum goes
// untested until it is added here too.
constexpr Control kEvery[] = {Control::Left, Control::Right, Control::Up,
                              Control::Down, Control::A,     Control::B,
                              Control::Y,    Control::Back,  Control::Start};

// Which controls do what they should to the real parts: a message box, a focused button.
TEST(ActionsOf, OnlyOkAndEscDoAnythingToAMessageBoxAndBothDismissIt) {
    for (const Control control : kEvery) {
        // A new window and box for each control: a box dismissed by one control would otherwise
        // still count as dismissed for the next.
        tk::Window window("Plimbo", {0, 0, 1024, 768});
        // The two lambdas stand in for font measuring, giving 10 for a text's width and 12 for a
        // line's height, so the test needs no real fonts.
        tk::MessageBox box(window, "Disk full",
                           {[](std::string_view, const tk::Font&) { return 10; },
                            [](const tk::Font&) { return 12; }});
        const std::vector<Action> actions = ActionsOf(control, {Context::MessageBox, {}});
        for (const Action& action : actions)
            box.KeyDown(action.key);
        const bool dismisses = control == Control::A || control == Control::Start ||
                               control == Control::B || control == Control::Back;
        EXPECT_EQ(box.Dismissed(), dismisses) << "control " << static_cast<int>(control);
        // A box left standing could also mean that it ignored a key it was sent, so the other
        // controls must give no action at all.
        if (!dismisses) {
            EXPECT_EQ(actions, std::vector<Action>{}) << "control " << static_cast<int>(control);
        }
    }
}

TEST(ActionsOf, AAndStartPressAFocusedButtonAndNoOtherControlDoes) {
    for (const Control control : kEvery) {
        tk::Window window("Plimbo", {0, 0, 1024, 768});
        tk::Button ok(window, "ok", {10, 10, 75, 23}, true, "OK");
        int clicks = 0;
        ok.onClick = [&clicks] { ++clicks; };
        // The keys go to the window, not to the button, so the button must hold the focus to
        // receive them.
        window.SetFocus(ok);
        for (const Action& action : ActionsOf(control, {Context::Button, {}}))
            window.KeyDown(action.key);
        // The comparison groups before the ?:, so A and Start expect 1 and the rest 0. An exact
        // count also catches a press that clicks twice.
        EXPECT_EQ(clicks, control == Control::A || control == Control::Start ? 1 : 0)
            << "control " << static_cast<int>(control);
    }
}

TEST(ActionsOf, NothingInAnotherWindow) {
    for (const Control control : kEvery) {
        // Each control must do something in the menu and in a game, which shows that the empty
        // result below comes from the context and not from an unmapped control.
        for (const Context shown : {Context::Menu, Context::Game}) {
            EXPECT_NE(ActionsOf(control, {shown, {}}), std::vector<Action>{});
        }
        EXPECT_EQ(ActionsOf(control, {Context::Away, {}}), std::vector<Action>{})
            << "control " << static_cast<int>(control) << " in another window";
    }
}

// The real window: each press read where the window stands, given as the platform gives it.
class PadOnTheForm : public ::testing::Test {
  protected:
    PadOnTheForm() { f.StartUp(); }

    // Built afresh from the form at each call, so it follows the screen as presses change it;
    // passing false plays the part of another window having the focus.
    Scene Now(bool focused = true) const {
        return SceneOf(f.form.window, f.form.PanelIntro, focused, f.form.GameRunning());
    }
    void Press(Control control) { testing::PressOnForm(f.form, {control}); }

    testing::FormFixture f;
};

// One continuous session: each press starts from the screen the one before it left, so steps can't
// be reordered or dropped alone.
TEST_F(PadOnTheForm, TheMenuTheTableAndAGamePlayedWithThePad) {
    ASSERT_EQ(f.form.ScreenState(), TScreenState::Menu);
    EXPECT_EQ(Now().context, Context::Menu);
    Press(Control::Y);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::MenuScores);
    EXPECT_EQ(Now().context, Context::Button);
    Press(Control::A);  // OK
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Menu);

    Press(Control::Start);
    ASSERT_EQ(f.form.ScreenState(), TScreenState::Playing);
    EXPECT_EQ(Now().context, Context::Game);
    Press(Control::B);
    EXPECT_EQ(f.form.Playfield().Play, TPlayState::FastDrop);
    Press(Control::A);  // Up ends the fast drop
    EXPECT_NE(f.form.Playfield().Play, TPlayState::FastDrop);
    Press(Control::Start);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Paused);
    Press(Control::Start);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Playing);
    // The same control acts by context: the first Back leaves the game for the menu, the second,
    // pressed in the menu, closes the window.
    Press(Control::Back);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Menu);
    Press(Control::Back);
    EXPECT_TRUE(f.form.window.Closed());
}

TEST_F(PadOnTheForm, AMessageBoxComesFirstAndAnotherWindowTakesEverything) {
    EXPECT_EQ(Now(false).context, Context::Away);
    // Now() is given only the window, so constructing the box on it must be enough for the scene
    // to show it; the box has to outlive both checks below.
    tk::MessageBox box(
        f.form.window, "Something",
        {[](std::string_view, const tk::Font&) { return 10; }, [](const tk::Font&) { return 12; }});
    EXPECT_EQ(Now().context, Context::MessageBox);
    EXPECT_EQ(Now(false).context, Context::Away);
}

}  // namespace
}  // namespace plimbo::pad
