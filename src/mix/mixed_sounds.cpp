#include "mix/mixed_sounds.h"

#include <pthread.h>

#include <cstdio>
#include <utility>

namespace plimbo::mix {

MixedSounds::~MixedSounds() {
    StopConverting();
    feeder_.reset();
}

void MixedSounds::GoSilent() {
    silent_ = true;
    StopConverting();
    feeder_.reset();
    SetVoices({});
}

void MixedSounds::Reserve(std::size_t frames) {
    Locked([&] { mixer_.Reserve(frames); });
}

void MixedSounds::SetVoices(std::vector<Voice> voices) {
    std::vector<Voice> replaced;
    Locked([&] { replaced = mixer_.SetVoices(std::move(voices)); });
    // `replaced` is freed here, after the lock is let go: the device's thread mixes on.
}

void MixedSounds::AwaitConverted() {
    if (converting_.joinable()) converting_.join();
}

void MixedSounds::StopConverting() {
    if (!converting_.joinable()) return;
    stopConverting_ = true;
    converting_.join();
    stopConverting_ = false;
}

void MixedSounds::Fill(std::int16_t* out, std::size_t frames) {
    const std::lock_guard<std::mutex> lock(mutex_);
    mixer_.Mix(out, frames);
}

template <class Change>
void MixedSounds::Locked(Change&& change) {
    const std::lock_guard<std::mutex> lock(mutex_);
    change();
}

bool MixedSounds::Prepare(const std::vector<TSoundRecord>& sounds) {
    StopConverting();
    feeder_.reset();
    // Every sound is checked before any is converted, with or without a device, so that a
    // library is refused alike everywhere and before it can take the memory.
    if (const std::string refusal = converter_.refusal(sounds); !refusal.empty()) {
        std::fprintf(stderr, "Plimbo: %s\n", refusal.c_str());
        return false;
    }
    if (silent_) return true;  // nothing to play
    // Sounds the mixer plays as they stand are ready now; the rest wait for their conversion.
    std::vector<Voice> voices;
    std::vector<std::shared_ptr<SoundStream>> streams;
    std::vector<std::pair<std::size_t, TSoundRecord>> toConvert;
    voices.reserve(sounds.size());
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        if (PlaysAsItStands(sounds[k].Format)) {
            voices.push_back(RecordVoice(sounds[k], &feedSignal_));
            if (voices.back().stream) streams.push_back(voices.back().stream);
        } else {
            voices.push_back(PendingVoice(sounds[k]));
            toConvert.emplace_back(k, sounds[k]);  // shares the samples: no copy
        }
    }
    SetVoices(std::move(voices));
    if (!streams.empty()) feeder_ = std::make_unique<SoundFeeder>(std::move(streams), feedSignal_);
    if (toConvert.empty()) return true;
    converting_ = std::thread([this, toConvert = std::move(toConvert)] {
        pthread_setname_np(pthread_self(), "plimbo-convert");
        for (const auto& entry : toConvert) {
            const std::size_t k = entry.first;  // a name of its own: lambdas below take it
            const TSoundRecord& sound = entry.second;
            if (stopConverting_) break;
            std::string refusal;
            auto samples = converter_.convert(sound, refusal);
            if (!samples) {
                std::fprintf(stderr, "Plimbo: sound %zu: %s\n", k, refusal.c_str());
                continue;
            }
            Locked([&] { mixer_.Install(static_cast<int>(k), std::move(*samples)); });
        }
    });
    return true;
}

bool MixedSounds::Play(int sound) {
    Locked([&] { mixer_.Play(sound); });
    return true;
}

bool MixedSounds::Restart(int sound) {
    Locked([&] { mixer_.Restart(sound); });
    return true;
}

bool MixedSounds::Stop(int sound) {
    Locked([&] { mixer_.Stop(sound); });
    return true;
}

}  // namespace plimbo::mix
