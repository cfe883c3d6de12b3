#include "rules/random.h"

#include <chrono>
#include <cstdint>

namespace plimbo {

std::uint32_t TSplitMix64::Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 32);
}

void TClockRandom::Randomize() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    generator_.Seed(static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

namespace {

// Multiply-shift maps the 32-bit draw onto 0 ... n - 1 without modulo bias worth noticing.
int Scaled(std::uint32_t draw, int n) {
    if (n <= 0) return 0;
    return static_cast<int>((std::uint64_t{draw} * static_cast<std::uint64_t>(n)) >> 32);
}

}  // namespace

int TClockRandom::Random(int n) {
    return Scaled(generator_.Next(), n);
}

void TClockRandom::RandomFill(int n, std::span<int> out) {
    for (int& d : out)
        d = Scaled(generator_.Next(), n);
}

int TTapeRandom::Random(int n) {
    return Draw(n);
}

void TTapeRandom::RandomFill(int n, std::span<int> out) {
    std::size_t k = 0;
    for (; k < out.size() && (!tape_.empty() || n <= 0); ++k)
        out[k] = Draw(n);
    if (k == out.size()) return;
    // The rest from the generator, whose 32-bit draws v give v mod n by two multiplications
    // instead of a division (Lemire's "fastmod"): `inverse` is 2^64 / n rounded up, the low
    // 64 bits of inverse * v are the fraction v / n, and that times n, over 2^64, is the
    // remainder, exactly for every 32-bit v and n.
    const auto divisor = static_cast<std::uint64_t>(n);
    const std::uint64_t inverse = UINT64_MAX / divisor + 1;
    for (; k < out.size(); ++k) {
        const std::uint64_t fraction = inverse * generator_.Next();
        const std::uint64_t high = (fraction >> 32) * divisor;
        const std::uint64_t low = ((fraction & 0xFFFFFFFFu) * divisor) >> 32;
        out[k] = static_cast<int>((high + low) >> 32);
        if (onDraw) onDraw(n, out[k]);
    }
}

int TTapeRandom::Draw(int n) {
    int result = 0;
    if (tape_.empty()) {
        // The generator's draws fit in 32 bits, where division is several times faster; the
        // remainder is the same.
        const std::uint32_t value = generator_.Next();
        if (n > 0) result = static_cast<int>(value % static_cast<std::uint32_t>(n));
    } else {
        const std::uint64_t value = tape_.front();
        tape_.pop_front();
        if (n > 0) result = static_cast<int>(value % static_cast<std::uint64_t>(n));
    }
    if (onDraw) onDraw(n, result);
    return result;
}

}  // namespace plimbo
