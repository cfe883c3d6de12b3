// What each pad control does where: the keys the keyboard would press there, and through a
// real window the commands those keys give.
#include "pad/mapping.h"

#include <gtest/gtest.h>

#include "controls/commands.h"
#include "pad/scene.h"
#include "support/form_fixture.h"
#include "toolkit/message_box.h"

namespace plimbo::pad {
namespace {

namespace vk = tk::vk;

std::vector<Action> Keys(std::initializer_list<int> keys) {
    std::vector<Action> actions;
    for (const int key : keys)
        actions.push_back({key, {}});
    return actions;
}

struct Meaning {
    Control control;
    Context context;
    std::vector<Action> actions;
};

TEST(ActionsOf, EachControlIsTheKeyOfItsPlaceAndNothingAway) {
    const std::vector<Meaning> table = {
        // The menu and the game: arrows, A turns, B drops fast, Y the table, Back Esc.
        {Control::Left, Context::Menu, Keys({vk::kLeft})},
        {Control::Right, Context::Game, Keys({vk::kRight})},
        {Control::Up, Context::Game, Keys({vk::kUp})},
        {Control::Down, Context::Game, Keys({vk::kDown})},
        {Control::A, Context::Menu, Keys({vk::kUp})},
        {Control::A, Context::Game, Keys({vk::kUp})},
        {Control::B, Context::Menu, Keys({vk::kDown})},
        {Control::B, Context::Game, Keys({vk::kDown})},
        {Control::Y, Context::Menu, Keys({vk::kF2})},
        {Control::Y, Context::Game, Keys({vk::kF2})},
        {Control::Back, Context::Menu, Keys({vk::kEscape})},
        {Control::Back, Context::Game, Keys({vk::kEscape})},
        // Start: a new game on the menu, the pause in a game.
        {Control::Start, Context::Menu, Keys({vk::kF1})},
        {Control::Start, Context::Game, Keys({kKeyP})},
        // A focused button: A and Start press it; the rest are the keys it ignores.
        {Control::A, Context::Button, Keys({vk::kReturn})},
        {Control::Start, Context::Button, Keys({vk::kReturn})},
        {Control::B, Context::Button, Keys({vk::kDown})},
        {Control::Back, Context::Button, Keys({vk::kEscape})},
        // The name box: A and Start enter the name, B goes back a letter.
        {Control::A, Context::NameBox, Keys({vk::kReturn})},
        {Control::Start, Context::NameBox, Keys({vk::kReturn})},
        {Control::B, Context::NameBox, Keys({vk::kBack})},
        {Control::Left, Context::NameBox, Keys({vk::kBack})},
        {Control::Back, Context::NameBox, Keys({vk::kEscape})},
        // A message box: OK and Esc, nothing else.
        {Control::A, Context::MessageBox, Keys({vk::kReturn})},
        {Control::Start, Context::MessageBox, Keys({vk::kReturn})},
        {Control::B, Context::MessageBox, Keys({vk::kEscape})},
        {Control::Back, Context::MessageBox, Keys({vk::kEscape})},
        {Control::Y, Context::MessageBox, {}},
        {Control::Left, Context::MessageBox, {}},
        {Control::Down, Context::MessageBox, {}},
    };
    for (const Meaning& m : table) {
        EXPECT_EQ(ActionsOf(m.control, {m.context, {}}), m.actions)
            << "control " << static_cast<int>(m.control) << " in context "
            << static_cast<int>(m.context);
    }
    for (const Control control :
         {Control::Left, Control::Right, Control::Up, Control::Down, Control::A, Control::B,
          Control::Y, Control::Back, Control::Start}) {
        EXPECT_EQ(ActionsOf(control, {Context::Away, {}}), std::vector<Action>{})
            << "control " << static_cast<int>(control) << " in another window";
    }
}

// The real window: each press read where the window stands, given as the platform gives it.
class PadOnTheForm : public ::testing::Test {
  protected:
    PadOnTheForm() { f.StartUp(); }

    Scene Now(bool focused = true) const {
        return SceneOf(f.form.window, f.form.PanelIntro, focused, f.form.GameRunning());
    }
    void Press(Control control) {
        for (const Action& action : ActionsOf(control, Now())) {
            if (action.key != 0) {
                f.form.window.KeyDown(action.key);
            } else {
                f.form.window.TypeText(action.text);
            }
        }
    }

    testing::FormFixture f;
};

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
    Press(Control::Back);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Menu);
    Press(Control::Back);
    EXPECT_TRUE(f.form.window.Closed());
}

TEST_F(PadOnTheForm, AMessageBoxComesFirstAndAnotherWindowTakesEverything) {
    EXPECT_EQ(Now(false).context, Context::Away);
    tk::MessageBox box(
        f.form.window, "Something",
        {[](std::string_view, const tk::Font&) { return 10; }, [](const tk::Font&) { return 12; }});
    EXPECT_EQ(Now().context, Context::MessageBox);
    EXPECT_EQ(Now(false).context, Context::Away);
}

}  // namespace
}  // namespace plimbo::pad
