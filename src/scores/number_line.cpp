// The whole numbers of the high-score file: one number per line.
#include "scores/number_line.h"

namespace plimbo {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t bits = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0) return std::nullopt;
        bits = (bits << 4) | static_cast<std::uint32_t>(d);
    }
    return static_cast<std::int32_t>(bits);
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // Magnitude limit: 2147483648 for a negative number, one less otherwise.
    const std::uint32_t limit = negative ? 2147483648U : 2147483647U;
    std::uint32_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint32_t>(c - '0');
        // Stops before the value can pass the limit, however many digits follow.
        if (magnitude > (limit - d) / 10) return std::nullopt;
        magnitude = magnitude * 10 + d;
    }
    if (negative) {
        return static_cast<std::int32_t>(0U - magnitude);
    }
    return static_cast<std::int32_t>(magnitude);
}

}  // namespace

std::optional<std::int32_t> ParseNumberLine(std::string_view line) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    line.remove_prefix(start);
    if (line.front() == '$') return ParseHex(line.substr(1));
    return ParseDecimal(line);
}

}  // namespace plimbo
