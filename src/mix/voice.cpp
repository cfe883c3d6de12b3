/*
 * Builds voices from library records. PendingVoice turns volume and pan into two linear gains;
 * RecordVoice starts from that voice, attaches the record's bytes and, when more remains in the
 * file, a stream for them.
 */
#include "mix/voice.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace plimbo::mix {

float GainOf(std::int32_t centibels) {
    if (centibels <= -10000) return 0.0f;
    // Levels above 0 count as 0, so a sound is never amplified; -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, std::min(centibels, 0) / 2000.0));
}

bool Playable(const TSoundFormat& f) {
    return f.FormatTag == 1 && (f.Channels == 1 || f.Channels == 2) &&
           (f.BitsPerSample == 8 || f.BitsPerSample == 16) && f.SamplesPerSec > 0 &&
           f.SamplesPerSec <= 384000;
}

bool PlaysAsItStands(const TSoundFormat& f) {
    return f.FormatTag == 1 && (f.Channels == 1 || f.Channels == 2) && f.BitsPerSample == 16 &&
           f.SamplesPerSec == kMixRate;
}

Voice PendingVoice(const TSoundRecord& sound) {
    Voice voice;
    voice.ready = false;
    // Pan lowers only the far side.
    const std::int32_t pan = std::clamp(sound.Pan, -10000, 10000);
    const float volume = GainOf(sound.Volume);
    // A pan of 600 leaves the right at full volume and about halves the left.
    voice.left = volume * GainOf(std::min(0, -pan));
    voice.right = volume * GainOf(std::min(0, pan));
    return voice;
}

Voice RecordVoice(const TSoundRecord& sound, FeedSignal* signal) {
    Voice voice = PendingVoice(sound);
    voice.record = sound.Data;
    voice.channels = sound.Format.Channels;
    voice.ready = true;
    if (!sound.Rest.empty()) {
        // Rounded up to whole frames: 44100 gives 22050, or 88200 bytes in stereo.
        const std::size_t frames =
            (sound.Format.SamplesPerSec + kReadAheadsPerSecond - 1) / kReadAheadsPerSecond;
        voice.stream = std::make_shared<SoundStream>(
            sound.Rest, frames * sizeof(std::int16_t) * voice.channels, signal);
    }
    return voice;
}

}  // namespace plimbo::mix
