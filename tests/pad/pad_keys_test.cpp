// One pad's presses: the D-pad and the stick as one set of directions, the stick's dead zone
// and hysteresis, and a held direction's key-style repeat.
#include "pad/pad_keys.h"

#include <gtest/gtest.h>

#include "controls/commands.h"
#include "toolkit/window.h"

namespace plimbo::pad {
namespace {

namespace vk = tk::vk;

const Scene kGame{Context::Game, {}};
const Scene kMenu{Context::Menu, {}};
constexpr RepeatTiming kTiming{500, 30, true};

std::vector<Action> Keys(std::initializer_list<int> keys) {
    std::vector<Action> actions;
    for (const int key : keys)
        actions.push_back({key, {}});
    return actions;
}

TEST(PadKeys, AHeldDirectionRepeatsAfterTheDelayAtTheIntervalWithoutCatchingUp) {
    PadKeys pad(kTiming);
    EXPECT_EQ(pad.Press(Control::Left, kGame, 1000), Keys({vk::kLeft}));
    EXPECT_EQ(pad.NextRepeat(), 1500u);
    EXPECT_EQ(pad.Repeat(kGame, 1499), Keys({}));
    EXPECT_EQ(pad.Repeat(kGame, 1500), Keys({vk::kLeft}));
    EXPECT_EQ(pad.NextRepeat(), 1530u);
    EXPECT_EQ(pad.Repeat(kGame, 1535), Keys({vk::kLeft})) << "a little late";
    EXPECT_EQ(pad.NextRepeat(), 1560u) << "the beat kept";
    EXPECT_EQ(pad.Repeat(kGame, 1700), Keys({vk::kLeft})) << "very late: one repeat";
    EXPECT_EQ(pad.Repeat(kGame, 1700), Keys({}));
    EXPECT_EQ(pad.NextRepeat(), 1730u);
    EXPECT_EQ(pad.Repeat(kGame, 1760), Keys({vk::kLeft})) << "late by one beat, to the ms";
    EXPECT_EQ(pad.NextRepeat(), 1790u);
    EXPECT_EQ(pad.Repeat(kGame, 1760), Keys({}));
    pad.Release(Control::Left);
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    EXPECT_EQ(pad.Repeat(kGame, 5000), Keys({}));
}

TEST(PadKeys, OnlyTheDirectionPressedLastRepeatsAndButtonsNever) {
    PadKeys pad(kTiming);
    pad.Press(Control::Left, kGame, 0);
    EXPECT_EQ(pad.Press(Control::Down, kGame, 100), Keys({vk::kDown}));
    EXPECT_EQ(pad.Repeat(kGame, 600), Keys({vk::kDown}));
    // Down let go: Left, still held, does not take the repeat up again, as a key does not.
    pad.Release(Control::Down);
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    pad.Release(Control::Left);

    EXPECT_EQ(pad.Press(Control::A, kGame, 0), Keys({vk::kUp}));
    EXPECT_EQ(pad.Press(Control::Start, kGame, 0), Keys({kKeyP}));
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    // A button pressed while a direction repeats leaves the repeat be: shift and turn at once.
    pad.Press(Control::Right, kGame, 1000);
    pad.Press(Control::A, kGame, 1200);
    EXPECT_EQ(pad.Repeat(kGame, 1500), Keys({vk::kRight}));
}

TEST(PadKeys, ARepeatStopsWhenThePlayerNoLongerSeesWhatTheDirectionWasPressedOn) {
    PadKeys pad(kTiming);
    pad.Press(Control::Down, kGame, 0);
    // Game over while Down is held: the name box does not get the repeats as letters.
    const Scene nameBox{Context::NameBox, "A"};
    EXPECT_EQ(pad.Repeat(nameBox, 500), Keys({}));
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    EXPECT_EQ(pad.Repeat(kGame, 600), Keys({})) << "not again, back in the game";
    // Pressed afresh in the name box it steps the letter, and repeats there.
    pad.Release(Control::Down);
    const std::vector<Action> step = {{vk::kBack, {}}, {0, " "}};
    EXPECT_EQ(pad.Press(Control::Down, nameBox, 1000), step);
    EXPECT_EQ(pad.Repeat(nameBox, 1500), step);

    // In another window a press does nothing and starts no repeat.
    PadKeys away(kTiming);
    EXPECT_EQ(away.Press(Control::Left, {Context::Away, {}}, 0), Keys({}));
    EXPECT_EQ(away.NextRepeat(), std::nullopt);
}

TEST(PadKeys, TheDesktopsRepeatTurnedOffTurnsTheirsOff) {
    PadKeys pad({500, 30, false});
    EXPECT_EQ(pad.Press(Control::Right, kGame, 0), Keys({vk::kRight}));
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    EXPECT_EQ(pad.Repeat(kGame, 10000), Keys({}));
}

TEST(PadKeys, TheDpadAndTheStickHoldTheSameDirections) {
    PadKeys pad(kTiming);
    EXPECT_EQ(pad.Move(Axis::X, -30000, kGame, 0), Keys({vk::kLeft}));
    EXPECT_EQ(pad.Press(Control::Left, kGame, 100), Keys({})) << "already held";
    pad.Release(Control::Left);
    EXPECT_EQ(pad.Repeat(kGame, 500), Keys({vk::kLeft})) << "the stick still holds it";
    EXPECT_EQ(pad.Move(Axis::X, 0, kGame, 510), Keys({}));
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    EXPECT_EQ(pad.Move(Axis::Y, -20000, kMenu, 600), Keys({vk::kUp}));
    EXPECT_EQ(pad.Move(Axis::Y, 20000, kMenu, 700), Keys({vk::kDown})) << "straight across";
}

// The stick along one axis, value after value: the directions pressed on the way.
struct StickPath {
    const char* what;
    std::vector<int> values;
    std::vector<Action> pressed;
};

TEST(PadKeys, TheStickHasADeadZoneWithHysteresis) {
    const StickPath paths[] = {
        {"resting off centre, as a worn stick does", {3000, -6000, 9000, -12000, 16000}, {}},
        {"half way out presses", {8000, 16384}, Keys({vk::kRight})},
        {"held between the thresholds, and shaken there",
         {20000, 12000, 17000, 10000, 16500, 9830, 20000},
         Keys({vk::kRight})},
        {"back inside 30 % lets go, and out again presses again",
         {20000, 9829, 14000, 16384},
         Keys({vk::kRight, vk::kRight})},
        {"to the left", {-16383, -16384, -10000, -9000, -17000}, Keys({vk::kLeft, vk::kLeft})},
        {"right across to the left", {32767, -32768}, Keys({vk::kRight, vk::kLeft})},
        {"across into the other side's band presses nothing", {20000, -12000}, Keys({vk::kRight})},
    };
    for (const StickPath& path : paths) {
        PadKeys pad(kTiming);
        std::vector<Action> pressed;
        for (const int value : path.values) {
            for (Action& action : pad.Move(Axis::X, value, kGame, 0))
                pressed.push_back(action);
        }
        EXPECT_EQ(pressed, path.pressed) << path.what;
    }
}

}  // namespace
}  // namespace plimbo::pad
