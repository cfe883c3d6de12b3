// Game pads through SDL: SDL's virtual pads, of the standard layout, pressed, moved, plugged in
// and pulled out, read as the event loop reads them.
#include "platform/desktop/pads.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "controls/commands.h"
#include "toolkit/window.h"

namespace plimbo::platform {
namespace {

namespace vk = tk::vk;

// The class holds the pads under test and the joysticks that the tests press. Time is whatever
// number a test passes to Pump, so no test waits on a clock. A test calls Start, plugs a pad in,
// pumps once so that it is picked up, then changes the virtual pad, pumps again and looks at what
// Keys takes.
class PadsTest : public ::testing::Test {
  protected:
    // The order matters: SDL_Quit comes last, since the joysticks and the pads are closed through
    // SDL. Members are destroyed after this body, which would be too late for the pads, so they
    // are reset here by hand.
    ~PadsTest() override {
        for (SDL_Joystick* joystick : joysticks_)
            SDL_JoystickClose(joystick);
        pads.reset();
        SDL_Quit();
    }

    // The lambda reads `scene` anew at each call, so a test can change the scene after Start and
    // the pads see it without being told.
    void Start(pad::RepeatTiming timing = {}) {
        pads->Start(timing, [this] { return scene; });
    }

    // A virtual pad plugged in: its device index.
    int Plug() {
        SDL_VirtualJoystickDesc desc;
        // Zeroed first, so that the fields not set below, the callbacks among them, are null.
        std::memset(&desc, 0, sizeof desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        // EXPECT, not ASSERT: an ASSERT returns without a value, which a function returning int
        // cannot do.
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }
    // The handle is for the test's own use, to press and move the virtual pad; the fixture keeps
    // it and closes it at the end.
    SDL_Joystick* Open(int index) {
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        joysticks_.push_back(joystick);
        return joystick;
    }

    // What the event loop does as it wakes: the pads read, their events taken.
    void Pump(std::uint64_t now) {
        pads->Read(now);
        SDL_Event event;
        while (SDL_PollEvent(&event))
            pads->Handle(event, now);
    }
    // Taking also empties: a second call without new input gives an empty list, which the tests
    // rely on between steps. A lost pad fails here, so a test that pulls one out calls Take
    // itself.
    std::vector<int> Keys() {
        std::vector<int> keys;
        for (const Pads::Input& input : pads->Take()) {
            EXPECT_FALSE(input.lost);
            // A key, or text (0); a control's press and release reach nothing themselves.
            const tk::InputEvent::Kind kind = input.event.kind;
            if (kind == tk::InputEvent::Kind::Key || kind == tk::InputEvent::Kind::Text)
                keys.push_back(input.event.key);
        }
        return keys;
    }

    pad::Scene scene{pad::Context::Menu, {}};
    // Optional so that the destructor can end the pads before SDL_Quit.
    std::optional<Pads> pads{std::in_place};

  private:
    std::vector<SDL_Joystick*> joysticks_;
};

TEST_F(PadsTest, EachButtonOfAStandardPadGivesItsKey) {
    Start();
    SDL_Joystick* joystick = Open(Plug());
    Pump(0);
    ASSERT_EQ(pads->Count(), 1u);
    struct Case {
        SDL_GameControllerButton button;
        pad::Context context;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, pad::Context::Game, {vk::kLeft}},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pad::Context::Game, {vk::kRight}},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, pad::Context::Game, {vk::kUp}},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, pad::Context::Game, {vk::kDown}},
        {SDL_CONTROLLER_BUTTON_A, pad::Context::Game, {vk::kUp}},
        {SDL_CONTROLLER_BUTTON_B, pad::Context::Game, {vk::kDown}},
        {SDL_CONTROLLER_BUTTON_Y, pad::Context::Menu, {vk::kF2}},
        {SDL_CONTROLLER_BUTTON_BACK, pad::Context::Game, {vk::kEscape}},
        {SDL_CONTROLLER_BUTTON_START, pad::Context::Menu, {vk::kF1}},
        {SDL_CONTROLLER_BUTTON_START, pad::Context::Game, {kKeyP}},
        {SDL_CONTROLLER_BUTTON_A, pad::Context::Button, {vk::kReturn}},
        // The buttons the game leaves alone.
        {SDL_CONTROLLER_BUTTON_X, pad::Context::Game, {}},
        {SDL_CONTROLLER_BUTTON_GUIDE, pad::Context::Menu, {}},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, pad::Context::Game, {}},
    };
    std::uint64_t now = 0;
    // Each button is let go before the scene changes, so no press is carried into the next case.
    // The first is pressed at 10 and let go at 20.
    for (const Case& c : cases) {
        scene = {c.context, {}};
        SDL_JoystickSetVirtualButton(joystick, c.button, 1);
        Pump(now += 10);
        EXPECT_EQ(Keys(), c.keys) << SDL_GameControllerGetStringForButton(c.button);
        SDL_JoystickSetVirtualButton(joystick, c.button, 0);
        Pump(now += 10);
        EXPECT_EQ(Keys(), std::vector<int>{}) << "let go: nothing";
    }
}

TEST_F(PadsTest, OnlyTheLeftStickPastItsDeadZoneCounts) {
    Start();
    SDL_Joystick* joystick = Open(Plug());
    Pump(0);
    scene = {pad::Context::Game, {}};
    struct Move {
        SDL_GameControllerAxis axis;
        Sint16 value;
        std::vector<int> keys;
    };
    // The moves follow on from one another. A push to 12000 gives nothing and one to 20000 gives
    // Right; falling back to 11000 gives no second key. The jump from -30000 to 32767 gives Down
    // without a stop at the centre.
    const Move moves[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 12000, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, 20000, {vk::kRight}},
        {SDL_CONTROLLER_AXIS_LEFTX, 11000, {}},
        {SDL_CONTROLLER_AXIS_LEFTX, 0, {}},
        {SDL_CONTROLLER_AXIS_LEFTY, -30000, {vk::kUp}},
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, {vk::kDown}},
        {SDL_CONTROLLER_AXIS_RIGHTX, -32768, {}},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, {}},
    };
    std::uint64_t now = 0;
    for (const Move& m : moves) {
        SDL_JoystickSetVirtualAxis(joystick, m.axis, m.value);
        Pump(now += 10);
        EXPECT_EQ(Keys(), m.keys) << SDL_GameControllerGetStringForAxis(m.axis) << " " << m.value;
    }
}

TEST_F(PadsTest, TheStickOnTheSlantShiftsOrDropsNeverBoth) {
    Start();
    SDL_Joystick* joystick = Open(Plug());
    Pump(0);
    scene = {pad::Context::Game, {}};
    struct Slant {
        Sint16 x;
        Sint16 y;
        std::vector<int> keys;
    };
    // The longer axis wins, and a tie goes sideways: -18000, 25000 drops, 20000, 20000 shifts. At
    // -32768 on both axes the size, 32768, no longer fits a Sint16, and the tie must still shift
    // left. The stick is centred in between, so each slant starts from rest.
    const Slant slants[] = {
        {20000, 20000, {vk::kRight}},  {0, 0, {}}, {-18000, 25000, {vk::kDown}}, {0, 0, {}},
        {-32768, -32768, {vk::kLeft}},
    };
    std::uint64_t now = 0;
    for (const Slant& slant : slants) {
        // Both axes change between two reads, as a real pad reports them together.
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, slant.x);
        SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, slant.y);
        Pump(now += 10);
        EXPECT_EQ(Keys(), slant.keys) << slant.x << ", " << slant.y;
    }
}

TEST_F(PadsTest, AHeldDirectionRepeatsAndTheLoopIsWokenForIt) {
    // The first repeat comes 100 after the press and the next 20 after that: pressed at 1000,
    // repeated at 1100 and 1120.
    Start({100, 20, true});
    EXPECT_EQ(pads->NextDue(), std::nullopt) << "no pad: the loop waits as it did";
    SDL_Joystick* joystick = Open(Plug());
    Pump(0);
    EXPECT_EQ(pads->NextDue(), 8u) << "a pad: read again soon";
    scene = {pad::Context::Game, {}};
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    Pump(1000);
    EXPECT_EQ(Keys(), std::vector<int>{vk::kLeft});
    Pump(1090);
    pads->Repeat(1090);
    EXPECT_EQ(Keys(), std::vector<int>{});
    // The next read, at 1090 + 8, comes before the repeat due at 1100.
    EXPECT_EQ(pads->NextDue(), 1098u);
    Pump(1100);
    pads->Repeat(1100);
    EXPECT_EQ(Keys(), std::vector<int>{vk::kLeft});
    pads->Repeat(1120);
    EXPECT_EQ(Keys(), std::vector<int>{vk::kLeft});
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0);
    Pump(1130);
    // 1140 is when the next repeat would have come, had the button not been let go at 1130.
    pads->Repeat(1140);
    EXPECT_EQ(Keys(), std::vector<int>{});

    // In another window the pads are not read at all.
    scene = {pad::Context::Away, {}};
    EXPECT_EQ(pads->NextDue(), std::nullopt);
}

TEST_F(PadsTest, APadAtRestIsReadSeldomButNeverWhileAGameRuns) {
    Start();
    SDL_Joystick* joystick = Open(Plug());
    Pump(0);
    Pump(4990);
    EXPECT_EQ(pads->NextDue(), 4998u) << "plugged in of late";
    Pump(5000);
    // After five seconds at rest the step between reads grows from 8 to 50.
    EXPECT_EQ(pads->NextDue(), 5050u) << "five seconds at rest";
    scene.playing = true;
    // No pump in between: the due time is worked out from the last read, 5000 + 8, with the scene
    // as it is now.
    EXPECT_EQ(pads->NextDue(), 5008u);
    scene.playing = false;
    // A stick that rests off centre does not keep the pads awake; a push or a press does.
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 4000);
    Pump(5050);
    EXPECT_EQ(pads->NextDue(), 5100u);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    Pump(5100);
    EXPECT_EQ(pads->NextDue(), 5108u);
    // The scene is still the menu, where A gives Up as it does in a game.
    EXPECT_EQ(Keys(), std::vector<int>{vk::kUp});
}

TEST_F(PadsTest, PadsPluggedInBeforeAndDuringArePickedUpAndOnePulledOutIsLost) {
    const int before = Plug();
    Start();
    Pump(0);
    EXPECT_EQ(pads->Count(), 1u) << "plugged in before the start";
    const int during = Plug();
    Pump(10);
    EXPECT_EQ(pads->Count(), 2u) << "plugged in during the run";
    EXPECT_TRUE(pads->Take().empty());

    ASSERT_EQ(SDL_JoystickDetachVirtual(during), 0) << SDL_GetError();
    Pump(20);
    // Taken directly, because Keys fails on a lost input.
    const std::vector<Pads::Input> inputs = pads->Take();
    // ASSERT, since the next line reads the first element.
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_TRUE(inputs[0].lost);
    EXPECT_EQ(pads->Count(), 1u);

    // The one left still plays, and plugged in again the other is back.
    SDL_Joystick* joystick = Open(before);
    scene = {pad::Context::Game, {}};
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    Pump(30);
    EXPECT_EQ(Keys(), std::vector<int>{kKeyP});
    Plug();
    Pump(40);
    EXPECT_EQ(pads->Count(), 2u);
}

}  // namespace
}  // namespace plimbo::platform
