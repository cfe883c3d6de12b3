// The name box kept from the pads' presses meant for the game: a control held as it opens, and
// presses in its first moment, do nothing in it until let go.
#include "toolkit/name_box_guard.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

constexpr std::uint64_t kOpen = 10000;  // when the name box opens in these tests
constexpr std::uint64_t kQuietEnds = kOpen + kNameBoxQuiet;
constexpr bool kNameBox = true;
constexpr bool kElsewhere = false;  // the game, a message box, another window ...

// A pad's controls, by the numbers its reader gives them.
constexpr int kDown = 3;
constexpr int kA = 4;
constexpr int kB = 5;
constexpr int kStart = 8;
constexpr int kUp = 2;

TEST(NameBoxGuard, AControlHeldAsTheBoxOpensDoesNothingThereUntilLetGo) {
    NameBoxGuard guard;
    guard.See(kElsewhere, 0);
    EXPECT_TRUE(guard.Press(kDown, 0)) << "the game's drop";
    EXPECT_TRUE(guard.Press(kA, 10));
    guard.Release(kA);
    guard.See(kNameBox, kOpen);
    guard.See(kNameBox, kOpen + 60000);
    EXPECT_FALSE(guard.Lets(kDown)) << "held on: its repeats do nothing, however late";
    EXPECT_TRUE(guard.Lets(kA)) << "let go before the box opened";
    guard.Release(kDown);
    EXPECT_TRUE(guard.Lets(kDown));
    EXPECT_TRUE(guard.Press(kDown, kOpen + 60000)) << "pressed afresh, long after";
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
        guard.See(press.at >= kOpen, press.at);
        EXPECT_EQ(guard.Press(kB, press.at), press.acts) << press.at;
        // Held, it stays as it was pressed: its repeats too.
        EXPECT_EQ(guard.Lets(kB), press.acts) << press.at;
        guard.Release(kB);
    }
}

TEST(NameBoxGuard, OnlyTheNameBoxIsKeptAndEachTimeItComesBackItIsKeptAfresh) {
    NameBoxGuard guard;
    guard.See(kNameBox, kOpen);
    EXPECT_FALSE(guard.Press(kStart, kOpen + 100));
    // A message box over the name box, or another window: the press is the game's to give
    // there, and the name box, back, is new to the player again.
    guard.See(kElsewhere, kOpen + 200);
    EXPECT_TRUE(guard.Lets(kStart));
    EXPECT_TRUE(guard.Press(kA, kOpen + 300));
    guard.Release(kA);
    const std::uint64_t back = kQuietEnds + 500;
    guard.See(kNameBox, back);
    EXPECT_FALSE(guard.Lets(kStart)) << "held as the box came back";
    EXPECT_FALSE(guard.Press(kA, back + kNameBoxQuiet - 1));
    guard.Release(kA);
    EXPECT_TRUE(guard.Press(kA, back + kNameBoxQuiet));
    EXPECT_TRUE(guard.Press(kUp, back + kNameBoxQuiet)) << "another control alike";
    EXPECT_FALSE(guard.Lets(kStart)) << "still held";

    // Elsewhere nothing is kept, at any time.
    NameBoxGuard elsewhere;
    elsewhere.See(kElsewhere, 0);
    EXPECT_TRUE(elsewhere.Press(kDown, 0));
}

}  // namespace
}  // namespace tk
