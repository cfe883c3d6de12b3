// The game's audio as it runs in the game, on four threads at once: SDL's device thread mixing
// (here SDL's disk driver, which writes what it plays to a file, in real time), the feeder
// reading the long sounds ahead, the converting thread installing a sound, and the game's
// thread giving cues. What the device plays is the sound's own samples, never another byte.
#include "platform/audio/sdl_audio.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mix/mixer.h"
#include "scores/temp_folder.h"
#include "sound/sound_library.h"
#include "support/sound_files.h"
#include "support/whole_voice.h"

namespace plimbo::platform {
namespace {

using mix::kMixChannels;
using mix::Limiter;
using mix::Mixer;
using testing::Bytes;
using testing::TFormat;

// SDL's audio on its disk driver, writing to out.raw in a folder of the test's, at the pace of
// a sound card (no SDL_DISKAUDIODELAY).
class SdlAudioOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        if (driver != nullptr) driverBefore = driver;
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
        ::unsetenv("SDL_DISKAUDIODELAY");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        initialised = true;
    }
    void TearDown() override {
        if (initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (driverBefore) {
            ::setenv("SDL_AUDIODRIVER", driverBefore->c_str(), 1);
        } else {
            ::unsetenv("SDL_AUDIODRIVER");
        }
        ::unsetenv("SDL_DISKAUDIOFILE");
    }

    std::size_t Written() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(out, error);
        return error ? 0 : static_cast<std::size_t>(size);
    }
    std::vector<std::int16_t> Heard() const {
        std::ifstream in(out, std::ios::binary);
        const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
        std::vector<std::int16_t> samples(bytes.size() / 2);
        for (std::size_t k = 0; k < samples.size(); ++k) {
            samples[k] = static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
        }
        return samples;
    }

    testing::TempFolder folder;
    const std::filesystem::path out = folder / "out.raw";
    std::optional<std::string> driverBefore;
    bool initialised = false;
};

TEST_F(SdlAudioOnDisk, PlaysAStreamedSoundAsMadeWhileOtherSoundsAreCuedConvertedAndFed) {
    // Sound 2 is heard: 1.5 s at the mixing rate, so its rest (after the quarter of a second in
    // memory) streams through a ring of half a second, round and round. Sounds 0 (at half the
    // rate) and 1 (8-bit), both converted on the converting thread, are silent (-100 dB), cued
    // again and again while sound 2 plays. (Sound 2 is the start fanfare's place, which the
    // effects' places 0 and 1 give way to: nothing lowers it.)
    const TFormat stereo{2, 16, 44100}, halfRate{1, 16, 22050}, eightBit{1, 8, 11025};
    const std::vector<std::pair<TFormat, Bytes>> sounds = {
        {halfRate, testing::Noise(halfRate, 1.5, 2)},
        {eightBit, testing::Noise(eightBit, 1, 3)},
        {stereo, testing::Noise(stereo, 1.5, 1)}};
    const std::int32_t volumes[] = {-10000, -10000, 0};
    const Bytes bytes = testing::Library(sounds, volumes);
    testing::Write(folder / "plimbo.sdl", bytes);
    TDGCSoundLib library;
    ASSERT_EQ(library.LoadFromFile((folder / "plimbo.sdl").string()), std::nullopt);
    ASSERT_FALSE(library.Sounds()[2].Rest.empty()) << "sound 2 streams";
    ASSERT_FALSE(library.Sounds()[0].Rest.empty())
        << "sound 0 lies partly in the file, read whole to be converted";

    // What sound 2 sounds like mixed alone, all of it in memory.
    const auto voice = testing::WholeVoice(library.Sounds()[2]);
    ASSERT_TRUE(voice);
    const std::size_t frames = voice->Frames();
    std::vector<std::int16_t> expected((frames + Limiter::kDelayFrames) * kMixChannels);
    {
        Mixer alone;
        alone.SetVoices({*voice});
        alone.Play(0);
        alone.Mix(expected.data(), frames + Limiter::kDelayFrames);
    }
    // Heard from its first frame on, after the limiter's look-ahead.
    expected.erase(expected.begin(), expected.begin() + Limiter::kDelayFrames * kMixChannels);
    ASSERT_NE(expected[0] | expected[1], 0) << "the sound's first frame is heard";

    {
        SdlAudio audio;
        ASSERT_TRUE(audio.Sounds().Prepare(library.Sounds()));
        audio.Open();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Written() == 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the device wrote nothing";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::size_t before = Written();
        audio.Sounds().Play(2);
        // Until the device has played sound 2 to its end, and a few buffers more.
        const std::size_t enough = before + (frames + 4096) * kMixChannels * sizeof(std::int16_t);
        for (int cue = 0; Written() < enough; ++cue) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline)
                << "the device wrote " << Written() << " bytes of " << enough << " in 30 s";
            switch (cue % 4) {
                case 0:
                    audio.Sounds().Restart(0);
                    break;
                case 1:
                    audio.Sounds().Play(1);
                    break;
                case 2:
                    audio.Sounds().Stop(0);
                    break;
                case 3:
                    audio.Sounds().Restart(1);
                    audio.Sounds().Play(0);
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    }  // the device closed, the feeder and the converting thread joined

    const std::vector<std::int16_t> heard = Heard();
    std::size_t first = 0;
    while (first < heard.size() && heard[first] == 0)
        ++first;
    first -= first % kMixChannels;
    ASSERT_LE(first + expected.size(), heard.size()) << "sound 2 was not heard to its end";
    // The head plays from memory: sample for sample, whatever the other threads do.
    const std::size_t head = library.Sounds()[2].Data.size() / sizeof(std::int16_t);
    for (std::size_t k = 0; k < head; ++k) {
        ASSERT_EQ(heard[first + k], expected[k]) << "sample " << k << " of the head";
    }
    // The rest is each frame as made where the feeder had read it in time, silence where not.
    std::size_t framesHeard = 0;
    for (std::size_t k = head; k < expected.size(); k += kMixChannels) {
        const std::int16_t left = heard[first + k], right = heard[first + k + 1];
        if (left == 0 && right == 0) continue;
        ASSERT_EQ(left, expected[k]) << "frame " << k / kMixChannels;
        ASSERT_EQ(right, expected[k + 1]) << "frame " << k / kMixChannels;
        ++framesHeard;
    }
    EXPECT_GT(framesHeard, 0u) << "none of the streamed rest was read in time";
    // Played once; the other sounds are silent.
    for (std::size_t k = first + expected.size(); k < heard.size(); ++k) {
        ASSERT_EQ(heard[k], 0) << "sample " << k - first - expected.size() << " after the end";
    }
}

}  // namespace
}  // namespace plimbo::platform
