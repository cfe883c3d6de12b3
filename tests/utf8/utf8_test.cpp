// UTF-8 walks: decoding with U+FFFD for every malformed sequence, a character's bounds, and
// the first or last characters of a text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "utf8/utf8.h"

namespace plimbo::utf8 {
namespace {

std::u32string Decoded(std::string_view text) {
    std::u32string characters;
    for (std::size_t at = 0; at < text.size();)
        characters += Next(text, at);
    return characters;
}

TEST(Utf8Test, NextDecodesWholeShortestSequencesAndReplacesEverythingElse) {
    const struct {
        std::string_view text;
        std::u32string characters;
    } cases[] = {
        {"A z", U"A z"},
        {"\xC3\xA9", U"\u00E9"},              // two bytes
        {"\xE2\x82\xAC", U"\u20AC"},          // three
        {"\xF0\x9F\x98\x80", U"\U0001F600"},  // four
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},  // the last character there is
        {"\xF4\x90\x80\x80", U"\uFFFD"},      // beyond it
        {"\xC0\xAF", U"\uFFFD"},              // "/" in two bytes: not the shortest
        {"\xE0\x80\xAF", U"\uFFFD"},          // nor in three
        {"\xED\xA0\x80", U"\uFFFD"},          // a surrogate half
        {"\x80\x41", U"\uFFFDA"},             // a stray continuation byte, then "A"
        {"\xFF\x41", U"\uFFFDA"},             // a byte that begins nothing
        // Each length's bounds: the first and the last character it holds, and the one below
        // its first written in it (not the shortest form).
        {"\x7F", U"\u007F"},
        {"\xC2\x80", U"\u0080"},
        {"\xC1\xBF", U"\uFFFD"},  // U+007F in two
        {"\xDF\xBF", U"\u07FF"},
        {"\xE0\xA0\x80", U"\u0800"},
        {"\xE0\x9F\xBF", U"\uFFFD"},  // U+07FF in three
        {"\xEF\xBF\xBF", U"\uFFFF"},
        {"\xF0\x90\x80\x80", U"\U00010000"},
        {"\xF0\x8F\xBF\xBF", U"\uFFFD"},  // U+FFFF in four
        // The surrogate halves' bounds.
        {"\xED\x9F\xBF", U"\uD7FF"},
        {"\xED\xBF\xBF", U"\uFFFD"},
        {"\xEE\x80\x80", U"\uE000"},
        // The lead bytes' bounds: 0xF7 still begins four bytes (beyond U+10FFFF), 0xF8 nothing.
        {"\xF7\xBF\xBF\xBF", U"\uFFFD"},
        {"\xF8\x88\x80\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        // A sequence cut short gives one U+FFFD and the next character whole.
        {"\xE2\x82\x41", U"\uFFFDA"},
        {"\xC3", U"\uFFFD"},  // cut by the text's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(Decoded(c.text), c.characters);
    }
}

TEST(Utf8Test, ACharactersBoundsLieOnItsFirstByteAndPastItsLast) {
    const std::string_view text = "a\u00E9\u20ACb";  // 1, 2, 3 and 1 bytes
    const std::vector<std::size_t> starts = {0, 1, 1, 3, 3, 3, 6};
    for (std::size_t at = 0; at < text.size(); ++at)
        EXPECT_EQ(StartOf(text, at), starts[at]) << at;
    EXPECT_EQ(EndOf(text, 0), 1u);
    EXPECT_EQ(EndOf(text, 1), 3u);
    EXPECT_EQ(EndOf(text, 3), 6u);
    EXPECT_EQ(EndOf(text, 6), 7u);
    // Continuation bytes with nothing before them stop at the text's start.
    EXPECT_EQ(StartOf("\x80\x80", 1), 0u);
}

TEST(Utf8Test, HeadAndTailCountWholeCharacters) {
    const std::string_view text = "a\u00E9\u20ACb";
    EXPECT_EQ(Head(text, 0), "");
    EXPECT_EQ(Head(text, 2), "a\u00E9");
    EXPECT_EQ(Head(text, 3), "a\u00E9\u20AC");
    EXPECT_EQ(Head(text, 9), text);
    EXPECT_EQ(Tail(text, 0), "");
    EXPECT_EQ(Tail(text, 2), "\u20ACb");
    EXPECT_EQ(Tail(text, 3), "\u00E9\u20ACb");
    EXPECT_EQ(Tail(text, 9), text);
}

}  // namespace
}  // namespace plimbo::utf8
