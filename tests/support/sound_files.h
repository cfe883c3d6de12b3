// Sound library files made by the tests: noise in any format, every sample its own, in a
// library's bytes as the game reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace plimbo::testing {

using Bytes = std::vector<std::uint8_t>;

struct TFormat {
    std::uint16_t channels, bits;
    std::uint32_t rate;
};

// A sound of `seconds` of noise under the limiter's threshold: every sample its own, so that a
// byte from the wrong place shows.
inline Bytes Noise(const TFormat& f, double seconds, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(-7000, 7000);
    Bytes data;
    const auto samples = static_cast<std::size_t>(seconds * f.rate) * f.channels;
    for (std::size_t k = 0; k < samples; ++k) {
        if (f.bits == 8) {
            data.push_back(static_cast<std::uint8_t>(level(random) / 64 + 128));
            continue;
        }
        const auto v = static_cast<std::uint16_t>(level(random));
        data.push_back(static_cast<std::uint8_t>(v & 0xFF));
        data.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return data;
}

inline void Put(Bytes& b, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A library file's bytes: the sounds in their formats, centred, sound k at `volumes[k]`
// (hundredths of a decibel; full volume where none is given).
inline Bytes Library(const std::vector<std::pair<TFormat, Bytes>>& sounds,
                     std::span<const std::int32_t> volumes = {}) {
    Bytes b{'S', 'L', '1', '0'};
    Put(b, static_cast<std::uint32_t>(sounds.size()), 4);
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        const auto& [f, data] = sounds[k];
        const std::uint32_t block = f.channels * f.bits / 8u;
        Put(b, 1, 2);
        Put(b, f.channels, 2);
        Put(b, f.rate, 4);
        Put(b, f.rate * block, 4);
        Put(b, block, 2);
        Put(b, f.bits, 2);
        Put(b, 0, 2);    // extra size
        Put(b, 0, 2);    // reserved
        b.push_back(1);  // the name "s"
        b.push_back('s');
        b.insert(b.end(), 10, 0);
        Put(b, 0, 4);  // pan
        Put(b, static_cast<std::uint32_t>(k < volumes.size() ? volumes[k] : 0), 4);
        Put(b, static_cast<std::uint32_t>(data.size()), 4);
        b.insert(b.end(), data.begin(), data.end());
    }
    return b;
}

inline void Write(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace plimbo::testing
