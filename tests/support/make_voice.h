// A voice ready to mix, made at once on the calling thread: what the game does for each sound
// on its converting thread, for the tests and the audio check, which play one sound alone.
#pragma once

#include <optional>
#include <string>

#include "mix/voice.h"
#include "platform/audio/conversion.h"

namespace plimbo::testing {

// The record's own samples when it plays as it stands (all of them in memory, also for a sound
// that the game streams from its file), else converted ones; nullopt when the sound cannot be
// played.
inline std::optional<mix::Voice> MakeVoice(const TSoundRecord& sound) {
    if (mix::PlaysAsItStands(sound.Format)) {
        TSoundRecord whole = sound;
        whole.Data = ReadSamples(sound);
        whole.Rest = {};
        return mix::RecordVoice(whole);
    }
    std::string refusal;
    auto samples = platform::ConvertSamples(sound, refusal);
    if (!samples) return std::nullopt;
    mix::Voice voice = mix::PendingVoice(sound);
    voice.samples = std::move(*samples);
    voice.ready = true;
    return voice;
}

}  // namespace plimbo::testing
