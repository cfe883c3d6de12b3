// The audio callback's work: twelve voices mixed into one 1024-frame buffer (23 ms of sound),
// quiet enough for the limiter to pass them through, or loud enough for it to look for the
// peaks between the samples and bring the gain down on every frame. Goal: under 20
// microseconds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mix/mixer.h"
#include "sound/sound_library.h"

namespace {

using plimbo::mix::kMixChannels;

void BM_MixTwelveVoices(benchmark::State& state) {
    const double level = static_cast<double>(state.range(0));  // of full scale, in percent
    constexpr std::size_t kFrames = 1024;
    std::vector<plimbo::mix::Voice> voices;
    for (int v = 0; v < 12; ++v) {
        plimbo::mix::Voice voice;
        // A second of a tone each, at its own pitch.
        for (int k = 0; k < plimbo::mix::kMixRate; ++k) {
            const double s = std::sin(0.01 * (v + 1) * k) * level / 100 / 12 * 32767;
            voice.samples.push_back(static_cast<std::int16_t>(s));
            voice.samples.push_back(static_cast<std::int16_t>(-s));
        }
        voice.left = 0.9f;
        voices.push_back(std::move(voice));
    }
    plimbo::mix::Mixer mixer;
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

namespace {

// The menu music held whole, stereo at the mixing rate; 512 frames (11.6 ms). Goal: under 20
// microseconds, with the other voices.
void BM_MixMusic(benchmark::State& state) {
    constexpr std::size_t kFrames = 512;
    std::vector<std::uint8_t> bytes;
    for (int k = 0; k < plimbo::mix::kMixRate * 10; ++k) {  // ten seconds
        const auto s = static_cast<std::int16_t>(std::sin(0.05 * k) * 8000);
        for (int side = 0; side < 2; ++side) {
            bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
    }
    plimbo::TSoundRecord music;
    music.Format = {1, 2, plimbo::mix::kMixRate, plimbo::mix::kMixRate * 4, 4, 16, 0};
    music.Data = bytes;
    plimbo::mix::Mixer mixer;
    mixer.SetVoices({plimbo::mix::RecordVoice(music)});
    std::vector<std::int16_t> out(kFrames * kMixChannels);
    mixer.Play(0);
    for (auto _ : state) {
        mixer.Mix(out.data(), kFrames);
        if (!mixer.Voices()[0].playing) mixer.Restart(0);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixMusic)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The same music streamed from a library file, as the game plays its long sounds: each buffer
// mixed from the ring, and the feeder's reading whenever the mix raises it (on this thread
// here, to count it too). Goal: as the music held whole.
void BM_MixStreamedMusic(benchmark::State& state) {
    constexpr std::size_t kFrames = 512;
    constexpr std::uint32_t kRate = plimbo::mix::kMixRate;
    std::vector<std::uint8_t> file = {'S', 'L', '1', '0', 1, 0, 0, 0};
    const auto put = [&file](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const std::uint32_t size = kRate * 10 * 4;  // ten seconds
    put(1, 2), put(2, 2), put(kRate, 4), put(kRate * 4, 4), put(4, 2), put(16, 2), put(0, 4);
    file.insert(file.end(), 12, 0);  // no name
    put(0, 4), put(0, 4), put(size, 4);
    for (std::uint32_t k = 0; k < size / 4; ++k) {
        const auto s = static_cast<std::uint16_t>(std::sin(0.05 * k) * 8000);
        put(s, 2), put(s, 2);
    }
    char path[] = "/tmp/plimbo-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
        state.SkipWithError("cannot write the library file");
        return;
    }
    close(fd);
    plimbo::TDGCSoundLib library;
    const auto error = library.LoadFromFile(path);
    unlink(path);
    if (error) {
        state.SkipWithError(error->c_str());
        return;
    }
    plimbo::mix::FeedSignal signal;
    plimbo::mix::Mixer mixer;
    mixer.SetVoices({plimbo::mix::RecordVoice(library.Sounds()[0], &signal)});
    const auto& stream = mixer.Voices()[0].stream;
    std::vector<std::int16_t> out(kFrames * kMixChannels);
    mixer.Play(0);
    for (auto _ : state) {
        if (signal.TryAwait()) stream->Feed();
        mixer.Mix(out.data(), kFrames);
        if (!mixer.Voices()[0].playing) mixer.Restart(0);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixStreamedMusic)->Unit(benchmark::kMicrosecond);

}  // namespace
