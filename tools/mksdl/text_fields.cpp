/*
 * Small helpers that trim a field and turn it into a number, without regard to the locale.
 */
#include "text_fields.h"

#include <charconv>
#include <cmath>

namespace plimbo::mksdl {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::optional<double> Number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached, so "12ms" fails, and isfinite turns away "inf" and "nan", which
    // from_chars accepts.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace plimbo::mksdl
