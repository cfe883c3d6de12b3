#include "platform/audio/sdl_audio.h"

#include <SDL.h>
#include <pthread.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/audio/conversion.h"

namespace plimbo::platform {

using mix::kMixChannels;
using mix::kMixRate;
using mix::Voice;

namespace {

// 1024 frames, 23 ms at 44.1 kHz: a cue is mixed into the next buffer the device asks for,
// and the sound server holds one buffer, so a cue reaches the speaker 23 to 46 ms later
// (plus the sound card's own delay). Mixing a buffer takes microseconds; waking up for it
// costs more, and the menu music keeps the device busy all the time: at 512 frames the sound
// thread alone took 0.35% of a core on the menu.
constexpr int kBufferFrames = 1024;

}  // namespace

void SdlAudio::Open() {
    if (opened_) return;
    opened_ = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = kMixChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No SDL_AUDIO_ALLOW_* flags: SDL converts to whatever the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "Plimbo: no sound: %s\n", SDL_GetError());
        StopConverting();
        feeder_.reset();
        Locked([&] { mixer_.SetVoices({}); });
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    StopConverting();
    feeder_.reset();
}

void SdlAudio::StopConverting() {
    if (!converter_.joinable()) return;
    stopConverting_ = true;
    converter_.join();
    stopConverting_ = false;
}

void SdlAudio::Fill(void* self, std::uint8_t* stream, int bytes) {
    auto* audio = static_cast<SdlAudio*>(self);
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(std::int16_t) * kMixChannels);
    const std::lock_guard<std::mutex> lock(audio->mutex_);
    audio->mixer_.Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

template <class Change>
void SdlAudio::Locked(Change&& change) {
    const std::lock_guard<std::mutex> lock(mutex_);
    change();
}

bool SdlAudio::Prepare(const std::vector<TSoundRecord>& sounds) {
    StopConverting();
    feeder_.reset();
    // Every sound is checked before any is converted, with or without a device, so that a
    // library is refused alike everywhere and before it can take the memory.
    if (const std::string refusal = LibraryRefusal(sounds); !refusal.empty()) {
        std::fprintf(stderr, "Plimbo: %s\n", refusal.c_str());
        return false;
    }
    if (opened_ && device_ == 0) return true;  // silent: nothing to play
    // Sounds the mixer plays as they stand are ready now; the rest wait for their conversion.
    std::vector<Voice> voices;
    std::vector<std::shared_ptr<mix::SoundStream>> streams;
    std::vector<std::pair<std::size_t, TSoundRecord>> toConvert;
    voices.reserve(sounds.size());
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        if (mix::PlaysAsItStands(sounds[k].Format)) {
            voices.push_back(mix::RecordVoice(sounds[k], &feedSignal_));
            if (voices.back().stream) streams.push_back(voices.back().stream);
        } else {
            voices.push_back(mix::PendingVoice(sounds[k]));
            toConvert.emplace_back(k, sounds[k]);  // shares the samples: no copy
        }
    }
    Locked([&] { mixer_.SetVoices(std::move(voices)); });
    if (!streams.empty())
        feeder_ = std::make_unique<mix::SoundFeeder>(std::move(streams), feedSignal_);
    if (toConvert.empty()) return true;
    converter_ = std::thread([this, toConvert = std::move(toConvert)] {
        pthread_setname_np(pthread_self(), "plimbo-convert");
        for (const auto& entry : toConvert) {
            const std::size_t k = entry.first;  // a name of its own: lambdas below take it
            const TSoundRecord& sound = entry.second;
            if (stopConverting_) break;
            std::string refusal;
            auto samples = ConvertSamples(sound, refusal);
            if (!samples) {
                std::fprintf(stderr, "Plimbo: sound %zu: %s\n", k, refusal.c_str());
                continue;
            }
            Locked([&] { mixer_.Install(static_cast<int>(k), std::move(*samples)); });
        }
    });
    return true;
}

bool SdlAudio::Play(int sound) {
    Locked([&] { mixer_.Play(sound); });
    return true;
}

bool SdlAudio::Restart(int sound) {
    Locked([&] { mixer_.Restart(sound); });
    return true;
}

bool SdlAudio::Stop(int sound) {
    Locked([&] { mixer_.Stop(sound); });
    return true;
}

}  // namespace plimbo::platform
