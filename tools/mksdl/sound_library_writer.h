// Writes sound library files for the game to read: the file header, then each
// sound's 44-byte header and its sample bytes, all little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sound/sound_library.h"

namespace plimbo {

// The bytes of a library holding the sounds in order. Names longer than 11
// characters are cut to 11.
std::vector<std::uint8_t> SoundLibraryBytes(std::span<const TSoundRecord> sounds);

// Writes the library to a file. Returns nullopt on success, else the reason.
[[nodiscard]] std::optional<std::string> WriteSoundLibrary(const std::string& path,
                                                           std::span<const TSoundRecord> sounds);

}  // namespace plimbo
