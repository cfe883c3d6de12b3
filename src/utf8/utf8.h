// Walks over UTF-8 text, the one encoding of every text the game shows, types and saves: a
// character's first byte, its end, the next character decoded, the first or last characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace plimbo::utf8 {

// A byte that continues a character (10xxxxxx) rather than beginning one.
constexpr bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first byte of the character that holds byte `at`: back over continuation bytes, no
// further than the text's start.
std::size_t StartOf(std::string_view text, std::size_t at);

// Past the character whose first byte is at `at`: over the continuation bytes that follow it
// (a stray byte is a character of its own).
std::size_t EndOf(std::string_view text, std::size_t at);

// The next character of `text` from `at`, which it moves past it; U+FFFD for a byte that does
// not begin a whole, shortest sequence of a character.
char32_t Next(std::string_view text, std::size_t& at);

// The first `characters` characters of a text, and its last, counted by their first bytes.
std::string_view Head(std::string_view text, std::size_t characters);
std::string_view Tail(std::string_view text, std::size_t characters);

}  // namespace plimbo::utf8
