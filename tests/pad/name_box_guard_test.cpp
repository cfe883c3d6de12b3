// The name box kept from presses meant for the game: a control held as it opens, and presses in
// its first moment, do nothing in it until let go.
#include "pad/name_box_guard.h"

#include <gtest/gtest.h>

namespace plimbo::pad {
namespace {

constexpr std::uint64_t kOpen = 10000;  // when the name box opens in these tests
constexpr std::uint64_t kQuietEnds = kOpen + kNameBoxQuiet;

TEST(NameBoxGuard, AControlHeldAsTheBoxOpensDoesNothingThereUntilLetGo) {
    NameBoxGuard guard;
    guard.See(Context::Game, 0);
    EXPECT_TRUE(guard.Press(Control::Down, 0)) << "the game's drop";
    EXPECT_TRUE(guard.Press(Control::A, 10));
    guard.Release(Control::A);
    guard.See(Context::NameBox, kOpen);
    guard.See(Context::NameBox, kOpen + 60000);
    EXPECT_FALSE(guard.Lets(Control::Down)) << "held on: its repeats do nothing, however late";
    EXPECT_TRUE(guard.Lets(Control::A)) << "let go before the box opened";
    guard.Release(Control::Down);
    EXPECT_TRUE(guard.Lets(Control::Down));
    EXPECT_TRUE(guard.Press(Control::Down, kOpen + 60000)) << "pressed afresh, long after";
}

// Presses in the name box, each let go before the next, and whether each acts.
TEST(NameBoxGuard, PressesInItsFirstMomentDoNothing) {
    struct Press {
        std::uint64_t at;
        bool acts;
    };
    const Press presses[] = {
        {kOpen - 200, true},  // the game's
        {kOpen, false},          {kOpen + 200, false}, {kOpen + 400, false},
        {kQuietEnds - 1, false}, {kQuietEnds, true},   {kQuietEnds + 200, true},
    };
    NameBoxGuard guard;
    for (const Press& press : presses) {
        guard.See(press.at < kOpen ? Context::Game : Context::NameBox, press.at);
        EXPECT_EQ(guard.Press(Control::B, press.at), press.acts) << press.at;
        // Held, it stays as it was pressed: its repeats too.
        EXPECT_EQ(guard.Lets(Control::B), press.acts) << press.at;
        guard.Release(Control::B);
    }
}

TEST(NameBoxGuard, OnlyTheNameBoxIsKeptAndEachTimeItComesBackItIsKeptAfresh) {
    NameBoxGuard guard;
    guard.See(Context::NameBox, kOpen);
    EXPECT_FALSE(guard.Press(Control::Start, kOpen + 100));
    // A message box over the name box, or another window: the press is the game's to give
    // there, and the name box, back, is new to the player again.
    guard.See(Context::MessageBox, kOpen + 200);
    EXPECT_TRUE(guard.Lets(Control::Start));
    EXPECT_TRUE(guard.Press(Control::A, kOpen + 300));
    guard.Release(Control::A);
    const std::uint64_t back = kQuietEnds + 500;
    guard.See(Context::NameBox, back);
    EXPECT_FALSE(guard.Lets(Control::Start)) << "held as the box came back";
    EXPECT_FALSE(guard.Press(Control::A, back + kNameBoxQuiet - 1));
    guard.Release(Control::A);
    EXPECT_TRUE(guard.Press(Control::A, back + kNameBoxQuiet));
    EXPECT_TRUE(guard.Press(Control::Up, back + kNameBoxQuiet)) << "another control alike";
    EXPECT_FALSE(guard.Lets(Control::Start)) << "still held";

    // Elsewhere nothing is kept, at any time.
    NameBoxGuard menu;
    for (const Context context : {Context::Menu, Context::Game, Context::Button}) {
        menu.See(context, 0);
        EXPECT_TRUE(menu.Press(Control::Y, 0));
        menu.Release(Control::Y);
    }
}

}  // namespace
}  // namespace plimbo::pad
