/*
 * Steps through UTF-8 by telling first bytes from continuation bytes. Only Next decodes and checks
 * a sequence; the other functions just look for character boundaries, and Head and Tail return
 * views into the caller's text.
 */
#include "utf8/utf8.h"

namespace plimbo::utf8 {

std::size_t StartOf(std::string_view text, std::size_t at) {
    while (at > 0 && IsContinuation(text[at]))
        --at;
    return at;
}

std::size_t EndOf(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && IsContinuation(text[end]))
        ++end;
    return end;
}

char32_t Next(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t c = 0;
    if ((lead & 0xe0) == 0xc0) {
        more = 1;
        c = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        more = 2;
        c = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        more = 3;
        c = lead & 0x07;
    } else {
        return U'\uFFFD';
    }
    for (int k = 0; k < more; ++k) {
        // The offending byte is not consumed, so the next call starts with it.
        if (at >= text.size() || !IsContinuation(text[at])) return U'\uFFFD';
        c = (c << 6) | (byte(at++) & 0x3f);
    }
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, surrogates and values past U+10FFFF: C0 80 decodes to 0, below the
    // 0x80 that two bytes must reach.
    if (c < kShortest[more] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return U'\uFFFD';
    return c;
}

std::string_view Head(std::string_view text, std::size_t characters) {
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size(); ++end) {
        // Stops at the first byte of the character after the last one wanted, so continuation
        // bytes stay with their character.
        if (!IsContinuation(text[end]) && count++ == characters) break;
    }
    return text.substr(0, end);
}

std::string_view Tail(std::string_view text, std::size_t characters) {
    std::size_t begin = text.size();
    for (std::size_t count = 0; begin > 0 && count < characters;) {
        if (!IsContinuation(text[--begin])) ++count;
    }
    return text.substr(begin);
}

}  // namespace plimbo::utf8
