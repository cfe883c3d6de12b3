// A sound made playable, with its own position, playing flag and left and right gains. A sound
// of 16-bit samples at the mixing rate, mono or stereo, plays straight from the library's record
// (a long one from its head in memory and then from its stream, read ahead from the library
// file); any other is converted once to the mixing format, by the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "mix/sound_stream.h"
#include "sound/sound_library.h"

namespace plimbo::mix {

// The mixing format: 44.1 kHz, signed 16-bit, stereo, interleaved.
inline constexpr int kMixRate = 44100;
inline constexpr int kMixChannels = 2;

// Gain of a level in hundredths of a decibel: 0 at -10000 and below, 1 at 0.
float GainOf(std::int32_t centibels);

struct Voice {
    // Samples converted to the mixing format: left, right, left, right ...
    std::vector<std::int16_t> samples;
    // Or, when it holds any, the library's record played as it stands: little-endian 16-bit
    // samples in `channels` channels (mono is heard on both sides), at the mixing rate.
    TSoundData record;
    // With a stream, `record` holds only the sound's head, and the stream the rest.
    std::shared_ptr<SoundStream> stream;
    std::uint16_t channels = 2;

    std::size_t position = 0;  // frames played, at the mixing rate
    bool playing = false;
    std::size_t fadeIn = 0;  // frames left of a fade-in, when it goes on mid-sound
    // The samples are there; until then the voice keeps its cues but sounds nothing.
    bool ready = true;
    float left = 1.0f;
    float right = 1.0f;
    // While a voice that ducks sounds, those that are ducked are lowered (Mixer::kDuckGain).
    bool ducks = false;
    bool ducked = false;

    // Its length in frames. Here rather than in voice.cpp: the mix asks it of every voice in
    // every buffer.
    std::size_t Frames() const {
        if (record.empty() && !stream) return samples.size() / kMixChannels;
        const std::size_t bytes = record.size() + (stream ? stream->Size() : 0);
        return bytes / (sizeof(std::int16_t) * channels);
    }
};

// 8- or 16-bit PCM in one or two channels, at a sensible rate.
bool Playable(const TSoundFormat& format);
// 16-bit PCM in one or two channels at the mixing rate: played as it stands, with no copy.
bool PlaysAsItStands(const TSoundFormat& format);

// The gains of a sound's pan and volume, with no samples yet (not ready).
Voice PendingVoice(const TSoundRecord& sound);
// A streamed sound's ring holds half a second of what follows its head. The feeder is raised
// when half of it is free, so it wakes four times a second for the music and has a quarter of
// a second to answer (as long as a head plays after a rewind).
inline constexpr std::uint32_t kReadAheadsPerSecond = 2;

// A ready voice that plays the record's own samples; for a sound that PlaysAsItStands. A record
// with bytes left in the file streams them, and `signal` wakes its feeder.
Voice RecordVoice(const TSoundRecord& sound, FeedSignal* signal = nullptr);

}  // namespace plimbo::mix
