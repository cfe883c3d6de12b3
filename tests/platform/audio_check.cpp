// plimbo-audio-check: reads what the game sent to SDL's disk audio driver (raw 16-bit stereo
// at 44,100 Hz) and checks it, for tests/platform/audio_e2e.sh.
//
//   plimbo-audio-check music RAW LIBRARY SOUND   the first sound in RAW is SOUND of LIBRARY:
//                                                its first second, as the game's mixer
//                                                plays it, sample for sample; and it starts
//                                                again after its end
//   plimbo-audio-check loud RAW                  RAW went past the limiter's threshold (so
//                                                sounds overlapped) and never reached full
//                                                scale
//   plimbo-audio-check no-louder RAW LIBRARY SOUND
//                                                no tenth of a second of RAW is louder (RMS)
//                                                than the loudest of SOUND, played whole,
//                                                and no sample passes its peak
//
// Prints what it found; exits with 1 and the reason when the check fails.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/mixer.h"
#include "sound/sound_library.h"
#include "support/make_voice.h"

namespace {

using plimbo::platform::kMixChannels;
using plimbo::platform::kMixRate;

int Fail(const std::string& why) {
    std::fprintf(stderr, "FAIL: %s\n", why.c_str());
    return 1;
}

std::optional<std::vector<std::int16_t>> ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t k = 0; k < samples.size(); ++k) {
        samples[k] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                               static_cast<unsigned char>(bytes[2 * k + 1]) << 8);
    }
    return samples;
}

double Seconds(std::size_t samples) {
    return static_cast<double>(samples) / (kMixRate * kMixChannels);
}

// Whether `heard` holds `expected` from sample `at` on.
bool Holds(const std::vector<std::int16_t>& heard, std::size_t at,
           const std::vector<std::int16_t>& expected) {
    if (at + expected.size() > heard.size()) return false;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (heard[at + k] != expected[k]) return false;
    }
    return true;
}

int CheckMusic(const std::vector<std::int16_t>& heard, const std::string& libraryPath, int sound) {
    plimbo::TDGCSoundLib library;
    if (auto error = library.LoadFromFile(libraryPath)) return Fail(libraryPath + ": " + *error);
    if (sound < 0 || sound >= library.Count()) return Fail("the library has no such sound");
    // The sound as the game's mixer plays it alone, from its start.
    const auto voice = plimbo::testing::MakeVoice(library.Sounds()[sound]);
    if (!voice) return Fail("the sound cannot be played");
    const std::size_t second = kMixRate * kMixChannels;
    if (voice->Frames() < kMixRate) return Fail("the sound is shorter than a second");
    plimbo::platform::Mixer mixer;
    mixer.SetVoices({*voice});
    mixer.Play(0);
    std::vector<std::int16_t> opening(second);
    mixer.Mix(opening.data(), kMixRate);

    std::size_t first = 0;
    while (first < heard.size() && heard[first] == 0)
        ++first;
    if (first == heard.size()) return Fail("the output is silent");
    first -= first % kMixChannels;
    if (!Holds(heard, first, opening)) {
        return Fail("the first sound heard, at " + std::to_string(Seconds(first)) +
                    " s, is not the first second of sound " + std::to_string(sound));
    }
    std::printf("sound %d starts at %.3f s and its first second is heard sample for sample\n",
                sound, Seconds(first));

    // Played again: its opening once more, after its end (the device starts a sound on a
    // buffer's first frame, so every frame position is tried).
    const std::size_t end = first + voice->Frames() * kMixChannels;
    for (std::size_t at = end; at + second <= heard.size(); at += kMixChannels) {
        if (heard[at] == opening[0] && Holds(heard, at, opening)) {
            std::printf("and starts again %.3f s after its end, at %.3f s\n", Seconds(at - end),
                        Seconds(at));
            return 0;
        }
    }
    return Fail("sound " + std::to_string(sound) + " ends at " + std::to_string(Seconds(end)) +
                " s and is not heard again in the " + std::to_string(Seconds(heard.size())) +
                " s of output");
}

int CheckLoud(const std::vector<std::int16_t>& heard) {
    int loudest = 0;
    std::size_t over = 0;
    for (const std::int16_t s : heard) {
        const int level = std::abs(int{s});
        loudest = std::max(loudest, level);
        over += static_cast<float>(level) > plimbo::platform::Limiter::kThreshold;
    }
    std::printf("%.1f s of output, loudest sample %d, %zu samples past the limiter's threshold\n",
                Seconds(heard.size()), loudest, over);
    if (loudest >= 32767) return Fail("the output reached full scale");
    if (over == 0) return Fail("no sounds added up past the limiter's threshold");
    return 0;
}

// The root mean square of a stretch of samples.
double Rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t k = from; k < to; ++k)
        sum += static_cast<double>(samples[k]) * samples[k];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

// The loudest tenth of a second (RMS) and the peak of a stretch of samples.
struct Loudness {
    double rms = 0;
    int peak = 0;
};
Loudness Measure(const std::vector<std::int16_t>& samples) {
    const std::size_t tenth = kMixRate * kMixChannels / 10;
    Loudness loudness;
    for (std::size_t at = 0; at + tenth <= samples.size(); at += tenth)
        loudness.rms = std::max(loudness.rms, Rms(samples, at, at + tenth));
    for (const std::int16_t s : samples)
        loudness.peak = std::max(loudness.peak, std::abs(int{s}));
    return loudness;
}

int CheckNoLouder(const std::vector<std::int16_t>& heard, const std::string& libraryPath,
                  int sound) {
    plimbo::TDGCSoundLib library;
    if (auto error = library.LoadFromFile(libraryPath)) return Fail(libraryPath + ": " + *error);
    if (sound < 0 || sound >= library.Count()) return Fail("the library has no such sound");
    const auto voice = plimbo::testing::MakeVoice(library.Sounds()[sound]);
    if (!voice) return Fail("the sound cannot be played");
    // The whole sound as the game's mixer plays it alone.
    plimbo::platform::Mixer mixer;
    mixer.SetVoices({*voice});
    mixer.Play(0);
    std::vector<std::int16_t> whole(voice->Frames() * kMixChannels);
    mixer.Mix(whole.data(), voice->Frames());
    const Loudness music = Measure(whole);
    const Loudness output = Measure(heard);
    std::printf(
        "sound %d: loudest tenth of a second %.0f RMS, peak %d; the %.1f s heard: %.0f "
        "RMS, peak %d\n",
        sound, music.rms, music.peak, Seconds(heard.size()), output.rms, output.peak);
    if (output.rms > music.rms || output.peak > music.peak) {
        return Fail("the output is louder than sound " + std::to_string(sound));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (!((command == "music" && argc == 5) || (command == "loud" && argc == 3) ||
          (command == "no-louder" && argc == 5))) {
        std::fprintf(stderr,
                     "usage: plimbo-audio-check music RAW LIBRARY SOUND\n"
                     "       plimbo-audio-check loud RAW\n"
                     "       plimbo-audio-check no-louder RAW LIBRARY SOUND\n");
        return 2;
    }
    const auto heard = ReadRaw(argv[2]);
    if (!heard) return Fail(std::string(argv[2]) + ": cannot read it");
    if (command == "music") return CheckMusic(*heard, argv[3], std::atoi(argv[4]));
    if (command == "no-louder") return CheckNoLouder(*heard, argv[3], std::atoi(argv[4]));
    return CheckLoud(*heard);
}
