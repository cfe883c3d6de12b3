/*
 * Escapes in one pass over the bytes, so a newline (10) becomes \x0a.
 */
#include "sim/trace_text.h"

namespace plimbo::sim {

std::string EscapeText(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, byte 229 would otherwise compare as -27 and be escaped as a
        // control byte.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == '\\' || byte == 127) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace plimbo::sim
