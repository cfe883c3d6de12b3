// Initials with the pad: the letter under the caret stepped through A ... Z and a space, in the
// real name box, with its limits, saved and loaded back.
#include "pad/initials.h"

#include <gtest/gtest.h>

#include "pad/mapping.h"
#include "pad/scene.h"
#include "rules/fall.h"
#include "support/form_fixture.h"
#include "support/pad_press.h"

namespace plimbo::pad {
namespace {

namespace vk = tk::vk;

struct Step {
    std::string_view name;
    int steps;
    std::vector<Action> actions;
};

TEST(StepLetter, ReplacesTheLastCharacterByTheLetterStepsAwayRoundTheCircle) {
    const Action back{vk::kBack, {}};
    auto type = [](std::string text) { return Action{0, std::move(text)}; };
    const Step steps[] = {
        // Nothing under the caret yet: from the blank, A up and Z down, with nothing taken.
        {"", +1, {type("A")}},
        {"", -1, {type("Z")}},
        {"AB", +1, {back, type("C")}},
        {"AB", -1, {back, type("A")}},
        {"Z", +1, {back, type(" ")}},
        {"A", -1, {back, type(" ")}},
        {"A ", +1, {back, type("A")}},
        {"A ", -1, {back, type("Z")}},
        {"M", +27, {back, type("M")}},
        {"M", -28, {back, type("L")}},
        // A small letter steps as its capital; anything else the keyboard typed counts as blank.
        {"Ann", +1, {back, type("O")}},
        {"a", -1, {back, type(" ")}},
        {"z", +1, {back, type(" ")}},
        {"R2", +1, {back, type("A")}},
        {"Ané", -1, {back, type("Z")}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(StepLetter(s.name, s.steps), s.actions) << "\"" << s.name << "\" by " << s.steps;
    }
    EXPECT_EQ(MoveOn(""), std::vector<Action>{});
    EXPECT_EQ(MoveOn("AB"), std::vector<Action>{type(" ")});
    EXPECT_EQ(GoBack(), std::vector<Action>{back});
}

// A game over whose result enters the table: the name box asks for a name.
class PadInitials : public ::testing::Test {
  protected:
    PadInitials() {
        f.StartUp();
        f.form.ImageStartClick();
        SetLevel(f.form.Playfield(), 7);
        SetScore(f.form.Playfield(), 4200);
        GameOver(f.form.Playfield());
    }

    void Press(std::initializer_list<Control> controls) { testing::PressOnForm(f.form, controls); }

    testing::FormFixture f;
};

TEST_F(PadInitials, EnteredWithThePadAreSavedAndLoadBack) {
    ASSERT_EQ(f.form.ScreenState(), TScreenState::NameEntry);
    using enum Control;
    Press({Right});  // nothing to move on from
    EXPECT_EQ(f.form.Hightext.Text(), "");
    Press({Up, Up, Right, Down, Down, Right, Up, Up, Up, Up});
    EXPECT_EQ(f.form.Hightext.Text(), "BYD");
    // Back to the Y, which becomes an X; then a blank and a K.
    Press({Left, Down, Right, Right, Up,   Down, Down, Down, Down, Down, Down,
           Down, Down, Down,  Down,  Down, Down, Down, Down, Down, Down, Down});
    EXPECT_EQ(f.form.Hightext.Text(), "BX K");
    Press({B, Up});  // B goes back too
    EXPECT_EQ(f.form.Hightext.Text(), "BXA");
    Press({Start});
    ASSERT_EQ(f.form.ScreenState(), TScreenState::GameOverScores);
    EXPECT_EQ(f.form.HighList.Item(0), "7 L    4200 P BXA");

    // The table file as saved, read by a new window as the game reads it at start-up.
    testing::FormFixture again(1024, 768, f.files.Files.at("highscr.qwe"));
    again.StartUp();
    EXPECT_EQ(again.form.HighList.Item(0), "7 L    4200 P BXA");
    EXPECT_EQ(again.form.HighScores[0].Level, 7);
    EXPECT_EQ(again.form.HighScores[0].Score, 4200);
}

TEST_F(PadInitials, KeepToTheNameBoxsLimitAndMixWithTheKeyboard) {
    f.form.window.TypeText(std::string(kLongestName - 1, 'N'));
    using enum Control;
    Press({Right, Right, Right});
    EXPECT_EQ(f.form.Hightext.Text().size(), kLongestName) << "one blank, the rest dropped";
    Press({Up});
    EXPECT_EQ(f.form.Hightext.Text(), std::string(kLongestName - 1, 'N') + "A");

    f.form.Hightext.SetText("");
    f.form.window.TypeText("Zoë");
    Press({Up});  // the ë, two bytes, goes whole
    EXPECT_EQ(f.form.Hightext.Text(), "ZoA");
    Press({A});
    EXPECT_EQ(f.form.HighList.Item(0), "7 L    4200 P ZoA");
}

}  // namespace
}  // namespace plimbo::pad
