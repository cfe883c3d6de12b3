// Sound records made in memory, in any format, for the tests of the mix and of the conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "mix/voice.h"
#include "sound/sound_library.h"

namespace plimbo::testing {

// PCM in `channels` channels of `bits` bits at `rate`, with its pan and volume in centibels.
inline TSoundRecord Sound(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                          std::vector<std::uint8_t> data, std::int32_t pan = 0,
                          std::int32_t volume = 0) {
    TSoundRecord sound;
    sound.Format.FormatTag = 1;
    sound.Format.Channels = channels;
    sound.Format.SamplesPerSec = rate;
    sound.Format.BitsPerSample = bits;
    sound.Format.BlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    sound.Format.AvgBytesPerSec = rate * sound.Format.BlockAlign;
    sound.Pan = pan;
    sound.Volume = volume;
    sound.Data = std::move(data);
    return sound;
}

// A 16-bit mono sound at the mixing rate holding `frames` samples of one value.
inline TSoundRecord Flat16(std::size_t frames, std::int16_t value, std::int32_t pan = 0,
                           std::int32_t volume = 0) {
    std::vector<std::uint8_t> data;
    for (std::size_t k = 0; k < frames; ++k) {
        data.push_back(static_cast<std::uint8_t>(value & 0xFF));
        data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    return Sound(1, 16, mix::kMixRate, std::move(data), pan, volume);
}

}  // namespace plimbo::testing
