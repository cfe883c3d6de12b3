// Physical keys reach the game as the virtual-key codes its handlers test. Scancodes are
// the USB keyboard usage numbers that SDL uses.
#include "platform/desktop/keys.h"

#include <gtest/gtest.h>

namespace plimbo::platform {
namespace {

TEST(VirtualKeyOf, MapsTheGameKeysByPosition) {
    struct Case {
        const char* key;
        int scancode;
        int code;
    };
    const Case cases[] = {
        {"F1", 58, 112},   {"F2", 59, 113},
        {"Esc", 41, 27},   {"Left", 80, 37},
        {"Up", 82, 38},    {"Right", 79, 39},
        {"Down", 81, 40},  {"P", 19, 80},
        {"Enter", 40, 13}, {"keypad Enter", 88, 13},
        {"Space", 44, 32}, {"Backspace", 42, 8},
        {"A", 4, 65},      {"Z", 29, 90},
        {"1", 30, 49},     {"9", 38, 57},
        {"0", 39, 48},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.scancode), c.code) << c.key;
}

TEST(VirtualKeyOf, KeysTheGameDoesNotKnowGiveZero) {
    struct Case {
        const char* key;
        int scancode;
    };
    const Case cases[] = {
        {"unknown", 0}, {"F3", 60}, {"Tab", 43}, {"left Shift", 225}, {"keypad 1", 89}};
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyOf(c.scancode), 0) << c.key;
}

}  // namespace
}  // namespace plimbo::platform
