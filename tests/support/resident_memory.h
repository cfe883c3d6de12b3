// The process's resident memory, for the tests that bound what a hostile input may cost.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>

namespace plimbo::testing {

// AddressSanitizer's shadow memory and quarantine, and ThreadSanitizer's shadow memory, swell
// the process's resident memory by more than the game's own use: the memory bounds are
// checked only in builds without them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kResidentMemoryIsTheGames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kResidentMemoryIsTheGames = false;
#else
inline constexpr bool kResidentMemoryIsTheGames = true;
#endif
#else
inline constexpr bool kResidentMemoryIsTheGames = true;
#endif

// The peak of the process's resident memory so far, in bytes (VmHWM).
inline std::size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    }
    return 0;
}

}  // namespace plimbo::testing
