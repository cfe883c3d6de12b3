// The audio callback's work: twelve voices mixed into one 1024-frame buffer (23 ms of sound),
// quiet enough for the limiter to pass them through, or loud enough for it to work on every
// frame. Goal: under 20 microseconds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/mixer.h"

namespace {

using plimbo::platform::kMixChannels;

void BM_MixTwelveVoices(benchmark::State& state) {
    const double level = static_cast<double>(state.range(0));  // of full scale, in percent
    constexpr std::size_t kFrames = 1024;
    std::vector<plimbo::platform::Voice> voices;
    for (int v = 0; v < 12; ++v) {
        plimbo::platform::Voice voice;
        // A second of a tone each, at its own pitch.
        for (int k = 0; k < plimbo::platform::kMixRate; ++k) {
            const double s = std::sin(0.01 * (v + 1) * k) * level / 100 / 12 * 32767;
            voice.samples.push_back(static_cast<std::int16_t>(s));
            voice.samples.push_back(static_cast<std::int16_t>(-s));
        }
        voice.left = 0.9f;
        voices.push_back(std::move(voice));
    }
    plimbo::platform::Mixer mixer;
    mixer.SetVoices(std::move(voices));
    std::vector<std::int16_t> out(kFrames * kMixChannels);
    for (auto _ : state) {
        for (int v = 0; v < 12; ++v)
            mixer.Restart(v);  // a few stores: all twelve sound in every buffer
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
// 12 voices of 1/12 each stay under the limiter's threshold; of 100% each they pass it.
BENCHMARK(BM_MixTwelveVoices)->Arg(80)->Arg(1200)->Unit(benchmark::kMicrosecond);

}  // namespace
