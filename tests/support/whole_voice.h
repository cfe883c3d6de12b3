// A sound made playable all in memory, for the tests and the audio check, which mix one sound
// alone from its first frame to its last: the game's own steps, on the calling thread and
// without a stream.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "mix/mixer.h"
#include "mix/voice.h"
#include "platform/audio/conversion.h"

namespace plimbo::testing {

// The record's own samples when it plays as it stands (all of them in memory, also for a sound
// that the game streams from its file); else its samples converted and installed by the mixer,
// as the converting thread does. nullopt when the sound cannot be played.
inline std::optional<mix::Voice> WholeVoice(const TSoundRecord& sound) {
    if (mix::PlaysAsItStands(sound.Format)) {
        TSoundRecord whole = sound;
        whole.Data = ReadSamples(sound);
        whole.Rest = {};
        return mix::RecordVoice(whole);
    }
    std::string refusal;
    auto samples = platform::ConvertSamples(sound, refusal);
    if (!samples) return std::nullopt;
    mix::Mixer mixer;
    mixer.SetVoices({mix::PendingVoice(sound)});
    mixer.Install(0, std::move(*samples));
    return mixer.Voices()[0];
}

}  // namespace plimbo::testing
