// The number lines of the high-score file.
#include "scores/number_line.h"

#include <gtest/gtest.h>

#include <string>

namespace plimbo {
namespace {

// Runs ParseNumberLine over lines it must turn into a 32-bit value and lines it must refuse with
// nullopt. Blanks may lead but not trail, and a sign goes with decimal digits only, never with $.
TEST(ParseNumberLine, AcceptsDecimalAndHexForms) {
    // Eight hex digits are taken as a bit pattern, so $FFFFFFFF is -1. Leading zeros are unlimited
    // in decimal, but count towards the eight in hex.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"  25", 25},
        {"+25", 25},
        {"-3", -3},
        {"$1F", 31},
        {"$1f", 31},
        {"  $aBc", 0xABC},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"+2147483647", 2147483647},
        {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
        {"$00000001", 1},
        {std::string(5000, '0') + "42", 42},
    };
    for (const auto& [line, value] : cases) {
        EXPECT_EQ(ParseNumberLine(line), value) << "line '" << line << "'";
    }
}

TEST(ParseNumberLine, RejectsEverythingElse) {
    // 4294967296 is 2 to the 32nd and would wrap to 0 in unchecked 32-bit arithmetic.
    const std::string cases[] = {
        "",
        "   ",
        "25 ",
        "2 5",
        "\t25",
        "25\r",
        "2147483648",
        "-2147483649",
        "4294967296",
        "99999999999999999999",
        std::string(100000, '9'),
        "$123456789",
        "$000000001",
        "$",
        "+",
        "-",
        "+-1",
        "$G",
        "$-1",
        "-$1F",
        "0x1F",
        "1e3",
        "25x",
        std::string("2\0", 2),
        "\xEF\xBC\x91",  // a full-width digit one
    };
    for (const std::string& line : cases) {
        EXPECT_EQ(ParseNumberLine(line), std::nullopt) << "line '" << line << "'";
    }
}

}  // namespace
}  // namespace plimbo
