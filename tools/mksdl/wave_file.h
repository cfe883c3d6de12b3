// A 16-bit PCM WAV file of one sound, for listening to what the tool made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plimbo::mksdl {

// Fails with the reason.
std::optional<std::string> WriteWave(const std::string& path, const std::vector<std::int16_t>& pcm,
                                     int channels, int rate);

}  // namespace plimbo::mksdl
