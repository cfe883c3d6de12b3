// One pad's presses: the D-pad and the stick as one set of directions, the stick's dead zone
// and hysteresis and its one axis at a time, a held direction's key-style repeat, each event
// marked with its control, and, through the toolkit's router, the name box kept from the
// game's presses as it opens.
#include "pad/pad_keys.h"

#include <gtest/gtest.h>

#include "controls/commands.h"
#include "toolkit/input.h"
#include "toolkit/message_box.h"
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

// The keys and text among a pad's events, in order: what reaches the window when nothing
// keeps them.
std::vector<Action> Typed(const std::vector<tk::InputEvent>& events) {
    std::vector<Action> actions;
    for (const tk::InputEvent& event : events) {
        if (event.kind == tk::InputEvent::Kind::Key) actions.push_back({event.key, {}});
        if (event.kind == tk::InputEvent::Kind::Text) actions.push_back({0, event.text});
    }
    return actions;
}

// A pad's reader as these tests read it: what each change types.
class Typing {
  public:
    explicit Typing(RepeatTiming repeat) : keys_(repeat) {}
    std::vector<Action> Press(Control control, const Scene& scene, std::uint64_t now) {
        return Typed(keys_.Press(control, scene, now));
    }
    void Release(Control control) { keys_.Release(control, 0); }
    std::vector<Action> Move(int x, int y, const Scene& scene, std::uint64_t now) {
        return Typed(keys_.Move(x, y, scene, now));
    }
    std::vector<Action> Repeat(const Scene& scene, std::uint64_t now) {
        return Typed(keys_.Repeat(scene, now));
    }
    std::optional<std::uint64_t> NextRepeat() const { return keys_.NextRepeat(); }
    void SetRepeat(RepeatTiming repeat) { keys_.SetRepeat(repeat); }

  private:
    PadKeys keys_;
};

TEST(PadKeys, AHeldDirectionRepeatsAfterTheDelayAtTheIntervalWithoutCatchingUp) {
    Typing pad(kTiming);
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
    Typing pad(kTiming);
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
    Typing pad(kTiming);
    pad.Press(Control::Down, kGame, 0);
    // Game over while Down is held: the name box does not get the repeats as letters.
    const Scene nameBox{Context::NameBox, "A"};
    EXPECT_EQ(pad.Repeat(nameBox, 500), Keys({}));
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    EXPECT_EQ(pad.Repeat(kGame, 600), Keys({})) << "not again, back in the game";
    // Pressed afresh in the name box, once it has been up for a moment, it steps the letter,
    // and repeats there.
    EXPECT_EQ(pad.Repeat(nameBox, 1000), Keys({})) << "the name box again";
    pad.Release(Control::Down);
    const std::vector<Action> step = {{vk::kBack, {}}, {0, " "}};
    EXPECT_EQ(pad.Press(Control::Down, nameBox, 1000 + tk::kNameBoxQuiet), step);
    EXPECT_EQ(pad.Repeat(nameBox, 1500 + tk::kNameBoxQuiet), step);

    // In another window a press does nothing and starts no repeat.
    Typing away(kTiming);
    EXPECT_EQ(away.Press(Control::Left, {Context::Away, {}}, 0), Keys({}));
    EXPECT_EQ(away.NextRepeat(), std::nullopt);
}

TEST(PadKeys, TheDesktopsRepeatTurnedOffTurnsTheirsOff) {
    Typing pad({500, 30, false});
    EXPECT_EQ(pad.Press(Control::Right, kGame, 0), Keys({vk::kRight}));
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    EXPECT_EQ(pad.Repeat(kGame, 10000), Keys({}));
    pad.Release(Control::Right);

    // Read again (the player changed it while away), it holds from the next repeat on.
    pad.SetRepeat({200, 50, true});
    pad.Press(Control::Left, kGame, 20000);
    EXPECT_EQ(pad.NextRepeat(), 20200u);
    EXPECT_EQ(pad.Repeat(kGame, 20200), Keys({vk::kLeft}));
    pad.SetRepeat({200, 20, true});
    EXPECT_EQ(pad.Repeat(kGame, 20250), Keys({vk::kLeft}));
    EXPECT_EQ(pad.NextRepeat(), 20270u);
    pad.SetRepeat({200, 20, false});
    EXPECT_EQ(pad.NextRepeat(), std::nullopt) << "turned off: the repeat under way stops";
}

// Each event marked with the control that made it, and, for a direction, with the control
// whatever held it, the D-pad or the stick: pressed once and let go once both have let it go.
TEST(PadKeys, EachEventComesBetweenItsControlsPressAndReleaseMarkedWithIt) {
    using tk::InputEvent;
    constexpr int kPad = 3;  // its controls numbered from 3 x 9 on
    const auto control = [](Control c) { return kPad * 9 + static_cast<int>(c); };
    PadKeys pad(kTiming, kPad);
    const Scene nameBox{Context::NameBox, "A"};
    EXPECT_EQ(
        pad.Press(Control::B, kGame, 100),
        (std::vector<InputEvent>{InputEvent::Press(control(Control::B), 100),
                                 InputEvent::Key(vk::kDown).FromPad(control(Control::B), 100)}));
    EXPECT_EQ(pad.Release(Control::B, 150),
              std::vector<InputEvent>{InputEvent::Release(control(Control::B), 150)});
    EXPECT_EQ(
        pad.Press(Control::Down, nameBox, 200),
        (std::vector<InputEvent>{InputEvent::Press(control(Control::Down), 200),
                                 InputEvent::Key(vk::kBack).FromPad(control(Control::Down), 200),
                                 InputEvent::Text(" ").FromPad(control(Control::Down), 200)}));
    EXPECT_EQ(pad.Move(0, 30000, nameBox, 300), std::vector<InputEvent>{}) << "held already";
    EXPECT_EQ(pad.Release(Control::Down, 400), std::vector<InputEvent>{}) << "the stick holds it";
    EXPECT_EQ(
        pad.Repeat(nameBox, 700),
        (std::vector<InputEvent>{InputEvent::Key(vk::kBack).FromPad(control(Control::Down), 700),
                                 InputEvent::Text(" ").FromPad(control(Control::Down), 700)}));
    EXPECT_EQ(pad.Move(0, 0, nameBox, 800),
              std::vector<InputEvent>{InputEvent::Release(control(Control::Down), 800)});
}

// The player hammers the drop, or holds it, as the game ends: the name box opens empty and
// stays so until they let go and press again, once it has been up for a moment. The pad's
// events go through the router to a window whose name box takes the focus as it opens, the
// loop telling the router the time as it wakes, every 10 ms.
TEST(PadKeys, TheNameBoxOpensEmptyUnderTheDropHammeredOrHeld) {
    constexpr std::uint64_t kOpen = 3000;
    struct Hand {
        const char* what;
        Control control;
        bool stick;           // the stick pushed down, not the control pressed
        std::uint64_t from;   // the first press
        std::uint64_t every;  // a tap this often, each let go half way; 0: held from the first
    };
    const Hand hands[] = {
        {"B hammered", Control::B, false, 0, 200},
        {"the D-pad hammered", Control::Down, false, 0, 200},
        {"the stick hammered", Control::Down, true, 0, 200},
        {"the D-pad held", Control::Down, false, 0, 0},
        {"the stick held", Control::Down, true, 0, 0},
        {"the D-pad pressed as the box opens, and held", Control::Down, false, kOpen + 10, 0},
        {"the stick pressed as the box opens, and held", Control::Down, true, kOpen + 10, 0},
        {"B pressed as the box opens, and held", Control::B, false, kOpen + 10, 0},
    };
    for (const Hand& hand : hands) {
        tk::Window window{"Plimbo", {0, 0, 1024, 768}};
        tk::EditBox name{window, "name", {462, 374, 100, 20}, true};
        int nameKeys = 0;  // keys that reached the name box: Backspace, Enter ...
        name.onKeyDown = [&nameKeys](int) { ++nameKeys; };
        tk::MessageBoxes boxes{window,
                               {[](std::string_view, const tk::Font&) { return 10; },
                                [](const tk::Font&) { return 12; }}};
        tk::InputRouter router{window, boxes};
        PadKeys pad(kTiming);
        const auto scene = [&] {
            return window.Focus() == &name ? Scene{Context::NameBox, name.Text()} : kGame;
        };
        const auto deliver = [&router](const std::vector<tk::InputEvent>& events) {
            for (const tk::InputEvent& event : events)
                router.Deliver(event);
        };
        const auto press = [&](std::uint64_t now) {
            deliver(hand.stick ? pad.Move(0, 30000, scene(), now)
                               : pad.Press(hand.control, scene(), now));
        };
        const auto release = [&](std::uint64_t now) {
            deliver(hand.stick ? pad.Move(0, 0, scene(), now) : pad.Release(hand.control, now));
        };
        const auto wake = [&](std::uint64_t now) {
            router.Look(true, now);
            deliver(pad.Repeat(scene(), now));
        };
        const std::uint64_t end = kOpen + 500;
        for (std::uint64_t now = 0; now <= end; now += 10) {
            if (now == kOpen) window.SetFocus(name);  // the game over's last step
            wake(now);
            const bool pressing =
                hand.every == 0 ? now == hand.from : now >= hand.from && now % hand.every == 0;
            const bool releasing = hand.every != 0 && now % hand.every == hand.every / 2;
            if (pressing) press(now);
            if (releasing) release(now);
        }
        EXPECT_EQ(name.Text(), "") << hand.what;
        EXPECT_EQ(nameKeys, 0) << hand.what;
        // Held on, its repeats do nothing in the box; let go and pressed again they do.
        for (std::uint64_t now = end; now < end + 2000; now += 10)
            wake(now);
        EXPECT_EQ(name.Text(), "") << hand.what;
        EXPECT_EQ(nameKeys, 0) << hand.what;
        release(end + 2000);
        press(end + 2000);
        EXPECT_TRUE(nameKeys > 0 || !name.Text().empty()) << hand.what;
    }
}

TEST(PadKeys, TheDpadAndTheStickHoldTheSameDirections) {
    Typing pad(kTiming);
    EXPECT_EQ(pad.Move(-30000, 0, kGame, 0), Keys({vk::kLeft}));
    EXPECT_EQ(pad.Press(Control::Left, kGame, 100), Keys({})) << "already held";
    pad.Release(Control::Left);
    EXPECT_EQ(pad.Repeat(kGame, 500), Keys({vk::kLeft})) << "the stick still holds it";
    EXPECT_EQ(pad.Move(0, 0, kGame, 510), Keys({}));
    EXPECT_EQ(pad.NextRepeat(), std::nullopt);
    EXPECT_EQ(pad.Move(0, -20000, kMenu, 600), Keys({vk::kUp}));
    EXPECT_EQ(pad.Move(0, 20000, kMenu, 700), Keys({vk::kDown})) << "straight across";
}

TEST(PadKeys, TheStickPointsAlongTheAxisPushedFurther) {
    struct Case {
        int x;
        int y;
        StickSides before;
        StickSides sides;
        const char* what;
    };
    const StickSides rest{0, 0};
    const StickSides right{1, 0};
    const StickSides down{0, 1};
    const Case cases[] = {
        {20000, 20000, rest, right, "the diagonal from the centre: sideways"},
        {20000, 20001, rest, down, "a little further down"},
        {-20001, -20000, rest, {-1, 0}, "up and to the left, further left"},
        {20000, 12000, rest, right, "the other inside the dead zone"},
        {12000, 12000, rest, rest, "both inside"},
        {20000, 22500, right, right, "along the axis held until the other is an eighth further"},
        {20000, 22501, right, down, "just past an eighth"},
        {22500, 20000, down, down, "the other way about"},
        {22501, 20000, down, right, "the other way about, just past"},
        {12000, 20000, right, down, "the held axis in its hysteresis band gives way"},
        {-20000, 20000, right, {-1, 0}, "across to the other side: the axis keeps it"},
        {0, -32768, down, {0, -1}, "straight up"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StickOf(c.x, c.y, c.before), c.sides) << c.what;

    // A slant through the pad's reader: the two axes read together shift and drop no more than
    // one of them.
    Typing pad(kTiming);
    EXPECT_EQ(pad.Move(20000, 20000, kGame, 0), Keys({vk::kRight}));
    EXPECT_EQ(pad.Move(12000, 24000, kGame, 10), Keys({vk::kDown}));
    EXPECT_EQ(pad.Repeat(kGame, 510), Keys({vk::kDown})) << "right was let go";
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
        Typing pad(kTiming);
        std::vector<Action> pressed;
        for (const int value : path.values) {
            for (Action& action : pad.Move(value, 0, kGame, 0))
                pressed.push_back(action);
        }
        EXPECT_EQ(pressed, path.pressed) << path.what;
    }
}

}  // namespace
}  // namespace plimbo::pad
