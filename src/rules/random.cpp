#include "rules/random.h"

#include <chrono>

namespace plimbo {

std::uint32_t SplitMix64::Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 32);
}

void ClockRandom::Randomize() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    generator_.Seed(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

int ClockRandom::Random(int n) {
    if (n <= 0) return 0;
    // Multiply-shift maps the 32-bit draw onto 0 ... n - 1 without modulo bias worth noticing.
    return static_cast<int>(
        (static_cast<std::uint64_t>(generator_.Next()) * static_cast<std::uint64_t>(n)) >> 32);
}

int TapeRandom::Random(int n) {
    std::uint64_t value = 0;
    if (tape_.empty()) {
        value = generator_.Next();
    } else {
        value = tape_.front();
        tape_.pop_front();
    }
    const int result = n > 0 ? static_cast<int>(value % static_cast<std::uint64_t>(n)) : 0;
    if (onDraw) onDraw(n, result);
    return result;
}

}  // namespace plimbo
