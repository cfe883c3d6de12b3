// Sounds of any other format than the mixer plays as it stands, converted to the mixing format
// by SDL's converter, after a check that the whole library fits the memory allowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/sound_library.h"

namespace plimbo::platform {

// Converted to the mixing format, all the sounds of a library together may take this much,
// and converting one may need no more room than this: 256 MiB holds 25 minutes at the
// mixing rate, while a tiny sound at 1 Hz would otherwise grow 176,400 times.
inline constexpr std::size_t kConvertedBudget = std::size_t{256} << 20;  // bytes

// Why the sounds cannot all be converted, as "sound K: <reason>" for the first one that
// cannot (its format, or past kConvertedBudget); empty when they can.
std::string LibraryRefusal(const std::vector<TSoundRecord>& sounds);

// A sound's samples in the mixing format; nullopt, with the reason in `refusal`, when it is
// not playable, its conversion needs more room than `room` bytes, or the conversion fails.
std::optional<std::vector<std::int16_t>> ConvertSamples(const TSoundRecord& sound,
                                                        std::string& refusal,
                                                        std::size_t room = kConvertedBudget);

}  // namespace plimbo::platform
