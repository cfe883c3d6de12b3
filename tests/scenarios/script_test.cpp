// Reading plimbo-sim scripts: line ends, blanks, comments, numbers, key names and `type`.
#include "sim/script.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "sim/simulator.h"
#include "sim/trace_text.h"

namespace plimbo::sim {
namespace {

// One command per entry: "<line>:<op> <arguments>", type texts in brackets.
std::string Describe(const Script& script) {
    std::ostringstream out;
    out << "screen " << script.screenWidth << "x" << script.screenHeight;
    for (const Command& c : script.commands) {
        static constexpr const char* kOps[] = {"seed", "draws", "wait",   "key",
                                               "type", "click", "resize", "dump"};
        out << " | " << c.line << ":" << kOps[static_cast<int>(c.op)];
        for (const std::uint64_t n : c.numbers)
            out << ' ' << n;
        if (c.op == Op::Key) out << ' ' << c.text << '=' << c.keyCode;
        if (c.op == Op::Type) out << " [" << c.text << ']';
    }
    return out.str();
}

struct Good {
    std::string bytes;
    std::string parsed;
};

// Test names show the script with its control bytes escaped.
void PrintTo(const Good& good, std::ostream* out) {
    *out << EscapeText(good.bytes);
}

class ScriptReads : public ::testing::TestWithParam<Good> {};

TEST_P(ScriptReads, AsTheFormatSays) {
    const ParseResult result = ParseScript(GetParam().bytes);
    ASSERT_FALSE(result.error) << result.error->what;
    EXPECT_EQ(Describe(*result.script), GetParam().parsed);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptReads,
    ::testing::Values(
        Good{"", "screen 1024x768"},
        // LF, CR LF, and a last line without LF (with and without its CR)
        Good{"dump\nwait 5\r\ndump\r", "screen 1024x768 | 1:dump | 2:wait 5 | 3:dump"},
        Good{"wait 5", "screen 1024x768 | 1:wait 5"},
        // blank and comment lines count for the line numbers but are skipped
        Good{" \t \n\t# wait x\n#\ndump\n\n", "screen 1024x768 | 4:dump"},
        // leading, separating and trailing blanks and tabs
        Good{"\t resize \t 0800\t600 \t\n", "screen 1024x768 | 1:resize 800 600"},
        Good{"wait 0000000000000000000000002147483647", "screen 1024x768 | 1:wait 2147483647"},
        Good{"seed 18446744073709551615\ndraws\ndraws 0 007 18446744073709551615",
             "screen 1024x768 | 1:seed 18446744073709551615 | 2:draws | "
             "3:draws 0 7 18446744073709551615"},
        // `screen` as the first command, after comments; seeds and draws are commands too
        Good{"# sizes\n\nscreen 800 600\ndump", "screen 800x600 | 4:dump"},
        Good{"key F1\nkey F2\nkey Esc\nkey Left\nkey Right\nkey Up\nkey Down\nkey Enter\n"
             "key Space\nkey Backspace\nkey A\nkey Z\nkey 0\nkey 9\nkey P",
             "screen 1024x768 | 1:key F1=112 | 2:key F2=113 | 3:key Esc=27 | 4:key Left=37 | "
             "5:key Right=39 | 6:key Up=38 | 7:key Down=40 | 8:key Enter=13 | "
             "9:key Space=32 | 10:key Backspace=8 | 11:key A=65 | 12:key Z=90 | "
             "13:key 0=48 | 14:key 9=57 | 15:key P=80"},
        Good{"click OK\n  click\tOK  ", "screen 1024x768 | 1:click | 2:click"},
        // type: everything after the one blank or tab, trailing blanks kept, CR dropped
        Good{"type  A b \t\r\ntype\ntype \n\ttype\tX#\\\n",
             "screen 1024x768 | 1:type [ A b \t] | 2:type [] | 3:type [] | 4:type [X#\\]"}));

struct Bad {
    std::string bytes;
    int line;
    std::string what;
};

void PrintTo(const Bad& bad, std::ostream* out) {
    *out << EscapeText(bad.bytes);
}

class ScriptRefuses : public ::testing::TestWithParam<Bad> {};

TEST_P(ScriptRefuses, WithTheLineAndTheReason) {
    const ParseResult result = ParseScript(GetParam().bytes);
    ASSERT_TRUE(result.error);
    EXPECT_FALSE(result.script);
    EXPECT_EQ(result.error->line, GetParam().line);
    EXPECT_EQ(result.error->what, GetParam().what);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ScriptRefuses,
    ::testing::Values(
        Bad{"# one\n\n  Dump\n", 3, "unknown command \"Dump\""},
        Bad{"dump\nbogus\nalso bogus", 2, "unknown command \"bogus\""},  // the first fault
        Bad{"dump\nscreen 800 600", 2, "screen is allowed only as the first command"},
        Bad{"seed 1\nscreen 800 600", 2, "screen is allowed only as the first command"},
        Bad{"screen 800", 1, "screen needs a width and a height"},
        Bad{"wait", 1, "wait needs one number of milliseconds"},
        Bad{"wait 1 2", 1, "wait needs one number of milliseconds"},
        Bad{"wait 2147483648", 1, "\"2147483648\" is out of range (at most 2147483647)"},
        Bad{"resize 800 99999999999", 1, "\"99999999999\" is out of range (at most 2147483647)"},
        Bad{"seed 18446744073709551616", 1,
            "\"18446744073709551616\" is out of range (at most 18446744073709551615)"},
        Bad{"draws 1 -2", 1, "\"-2\" is not an unsigned decimal number"},
        Bad{"wait +1", 1, "\"+1\" is not an unsigned decimal number"},
        Bad{"wait 1.5", 1, "\"1.5\" is not an unsigned decimal number"},
        // only one CR is dropped; the other is part of the number
        Bad{"wait 10\r\r\n", 1, "\"10\\x0d\" is not an unsigned decimal number"},
        Bad{"key esc", 1, "unknown key name \"esc\""}, Bad{"key a", 1, "unknown key name \"a\""},
        Bad{"key AB", 1, "unknown key name \"AB\""}, Bad{"key", 1, "key needs one key name"},
        Bad{"key F1 F2", 1, "key needs one key name"},
        Bad{"click ok", 1, "click needs the word OK"}, Bad{"click", 1, "click needs the word OK"},
        Bad{"dump now", 1, "dump takes no arguments"},
        Bad{"typed x", 1, "unknown command \"typed\""}));

// A faulty script runs nothing: not even the start-up reaches the trace.
TEST(RunScript, ReportsAFaultOnStandardErrorOnly) {
    std::ostringstream trace;
    std::ostringstream errors;
    EXPECT_EQ(RunScript("dump\nwait 100\nkey esc\n", trace, errors), 2);
    EXPECT_EQ(trace.str(), "");
    EXPECT_EQ(errors.str(), "plimbo-sim: line 3: unknown key name \"esc\"\n");
}

}  // namespace
}  // namespace plimbo::sim
