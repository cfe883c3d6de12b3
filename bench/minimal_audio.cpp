// The least an SDL2 program does to play sound: the default device opened at 44,100 Hz,
// 16-bit stereo with a buffer of 256 frames, fed silence until Ctrl+C or SIGTERM. Through a
// sound server it shows the least latency the server gives such a program, the floor the
// game's is measured against (bench/pulse.sh).
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

volatile std::sig_atomic_t stop = 0;

void Silence(void*, Uint8* stream, int bytes) {
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

}  // namespace

int main(int, char**) {
    SDL_SetHint(SDL_HINT_APP_NAME, "Plimbo minimal audio");
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 256;
    want.callback = Silence;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        std::fprintf(stderr, "SDL_OpenAudioDevice: %s\n", SDL_GetError());
        return 1;
    }
    SDL_PauseAudioDevice(device, 0);
    while (stop == 0)
        SDL_Delay(50);
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    return 0;
}
