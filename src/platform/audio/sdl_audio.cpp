#include "platform/audio/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

#include "platform/audio/conversion.h"

namespace plimbo::platform {

namespace {

// 662 frames, 15 ms at 44.1 kHz. Each cue is heard one buffer after it was given, at its own
// frame (mix::MixedSounds), so the buffer sets the delay and not the pace. Measured here
// (bench/pulse.sh, bench/run.sh): through PulseAudio the server gives the game's stream 13 to
// 14 ms (10 ms at 441 frames, 20 ms at 882, 21 to 23 ms at 1024); on the menu, the process
// spends 0.3 to 0.6% of a core with SDL's dummy driver (0.3 to 0.5% at 1024 frames, 0.5 to
// 0.8% at 441): each buffer is a few microseconds of mixing, but waking the device's thread
// for it costs ten times that (docs/sound_timing.md has the figures). Whole milliseconds,
// within a hundredth: SDL's disk and dummy drivers, which wait in milliseconds, then ask at
// the pace of a sound card.
constexpr int kBufferFrames = 662;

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
