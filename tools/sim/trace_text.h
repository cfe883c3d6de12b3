// Texts in the trace: every event stays on one line.
#pragma once

#include <string>
#include <string_view>

namespace plimbo::sim {

// The text byte for byte, except bytes 0-31, the backslash and byte 127, which become \xHH
// (two lower-case hex digits).
std::string EscapeText(std::string_view text);

}  // namespace plimbo::sim
