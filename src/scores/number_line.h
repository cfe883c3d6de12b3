// The whole numbers of the high-score file: one number per line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plimbo {

// Converts one number line: optional blanks, then an optional sign and decimal digits
// (-2147483648 to 2147483647), or "$" and one to eight hex digits whose 32 bits are
// taken as signed. Nothing may follow. Anything else, an empty line too, gives nullopt.
std::optional<std::int32_t> ParseNumberLine(std::string_view line);

}  // namespace plimbo
