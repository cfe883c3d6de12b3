// Feeds any bytes to the kerning reader as a font's GPOS table, and asks it for the kerning
// of glyph pairs: every read must stay within the table, and each lookup gives at most one
// value of 16 bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "text/kerning.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const plimbo::text::PairKerning kerning(std::vector<std::uint8_t>(data, data + size));
    // No more lookups than the table has room for offsets to: two bytes each.
    const long most = 32768L * static_cast<long>(size / 2 + 1);
    for (unsigned left = 0; left < 24; ++left) {
        for (unsigned right = 0; right < 24; ++right) {
            const int value = kerning.Between(left, right);
            if (kerning.Empty() && value != 0) std::abort();
            if (std::labs(value) > most) std::abort();
        }
    }
    return 0;
}
