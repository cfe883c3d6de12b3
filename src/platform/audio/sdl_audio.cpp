#include "platform/audio/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

#include "platform/audio/conversion.h"

namespace plimbo::platform {

namespace {

// 1024 frames, 23 ms at 44.1 kHz: a cue is mixed into the next buffer the device asks for,
// and the sound server holds one buffer, so a cue reaches the speaker 23 to 46 ms later
// (plus the sound card's own delay). Mixing a buffer takes microseconds; waking up for it
// costs more, and the menu music keeps the device busy all the time: at 512 frames the sound
// thread alone took 0.35% of a core on the menu.
constexpr int kBufferFrames = 1024;

}  // namespace

SdlAudio::SdlAudio()
    : sounds_({LibraryRefusal, [](const TSoundRecord& sound, std::string& refusal) {
                   return ConvertSamples(sound, refusal);
               }}) {}

void SdlAudio::Open() {
    if (opened_) return;
    opened_ = true;
    SDL_AudioSpec want{};
    want.freq = mix::kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = mix::kMixChannels;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::Fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No SDL_AUDIO_ALLOW_* flags: SDL converts to whatever the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "Plimbo: no sound: %s\n", SDL_GetError());
        sounds_.GoSilent();
        return;
    }
    sounds_.Reserve(have.samples);
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudio::~SdlAudio() {
    // Before the sounds go: the device's thread mixes them.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

void SdlAudio::Fill(void* self, std::uint8_t* stream, int bytes) {
    const auto frames =
        static_cast<std::size_t>(bytes) / (sizeof(std::int16_t) * mix::kMixChannels);
    static_cast<SdlAudio*>(self)->sounds_.Fill(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace plimbo::platform
