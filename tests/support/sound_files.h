// Sound library files made by the tests: noise in any format, every sample its own, in a
// library's bytes as the game reads them.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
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

// The change time (ctime) of a file written now, set from the kernel's coarse clock, is later
// than that of `file` once this returns: a change made then shows in it.
inline void AfterTheChangeClockTicks(const std::filesystem::path& file) {
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0)
        throw std::runtime_error(file.string() + ": no such file");
    const std::filesystem::path probe = file.string() + ".clock";
    for (;;) {
        std::ofstream(probe) << "tick";
        struct stat now {};
        if (::stat(probe.c_str(), &now) != 0)
            throw std::runtime_error(probe.string() + ": not made");
        if (now.st_ctim.tv_sec > before.st_ctim.tv_sec ||
            (now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
             now.st_ctim.tv_nsec > before.st_ctim.tv_nsec)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::filesystem::remove(probe);
}

// Puts back the access and modification times of `before`, as `touch -r` or `cp -p` do.
inline void PutBackDates(const std::filesystem::path& p, const struct stat& before) {
    const struct timespec dates[2] = {before.st_atim, before.st_mtim};
    if (::utimensat(AT_FDCWD, p.c_str(), dates, 0) != 0)
        throw std::runtime_error(p.string() + ": utimensat failed");
}

}  // namespace plimbo::testing
