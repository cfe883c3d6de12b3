// The sounds converted to the mixing format, their cues' positions, and the mix itself.
#include "platform/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl_audio.h"
#include "support/make_voice.h"
#include "support/resident_memory.h"
#include "support/true_peak.h"

namespace plimbo::platform {
namespace {

using testing::MakeVoice;

// The mix comes out this many frames after it went in, the limiter's look-ahead.
constexpr std::size_t kLate = Limiter::kDelayFrames;

TSoundRecord Sound(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                   std::vector<std::uint8_t> data, std::int32_t pan = 0, std::int32_t volume = 0) {
    TSoundRecord sound;
    sound.Format.FormatTag = 1;
    sound.Format.Channels = channels;
    sound.Format.SamplesPerSec = rate;
    sound.Format.BitsPerSample = bits;
    sound.Format.BlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    sound.Format.AvgBytesPerSec = rate * sound.Format.BlockAlign;
    sound.Pan = pan;
    sound.Volume = volume;
    sound.Data = std::move(data);
    return sound;
}

// A 16-bit mono sound at the mixing rate holding `frames` samples of one value.
TSoundRecord Flat16(std::size_t frames, std::int16_t value, std::int32_t pan = 0,
                    std::int32_t volume = 0) {
    std::vector<std::uint8_t> data;
    for (std::size_t k = 0; k < frames; ++k) {
        data.push_back(static_cast<std::uint8_t>(value & 0xFF));
        data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    }
    return Sound(1, 16, kMixRate, std::move(data), pan, volume);
}

Voice VoiceOf(const TSoundRecord& sound) {
    auto voice = MakeVoice(sound);
    EXPECT_TRUE(voice.has_value());
    return voice.value_or(Voice{});
}

TEST(GainOf, FollowsCentibels) {
    EXPECT_FLOAT_EQ(GainOf(0), 1.0f);
    EXPECT_NEAR(GainOf(-2000), 0.1f, 1e-6);
    EXPECT_NEAR(GainOf(-600), 0.50119f, 1e-4);
    EXPECT_EQ(GainOf(-10000), 0.0f);
    EXPECT_EQ(GainOf(-20000), 0.0f);
    EXPECT_FLOAT_EQ(GainOf(500), 1.0f);  // no louder than full volume
}

// What the mixer makes of a voice played alone from its start: interleaved stereo frames, as
// they come out after the look-ahead's silence.
std::vector<std::int16_t> Played(const Voice& voice) {
    Mixer mixer;
    mixer.SetVoices({voice});
    mixer.Play(0);
    std::vector<std::int16_t> out((voice.Frames() + kLate) * kMixChannels);
    mixer.Mix(out.data(), voice.Frames() + kLate);
    EXPECT_EQ(out.begin() + kLate * kMixChannels,
              std::find_if(out.begin(), out.end(), [](auto s) { return s != 0; }))
        << "silent only for the look-ahead";
    out.erase(out.begin(), out.begin() + kLate * kMixChannels);
    return out;
}

TEST(MakeVoice, ConvertsAnyRateAndWidthToStereoAtTheMixingRate) {
    // Half a second of 8-bit mono at 11025 Hz: unsigned samples, 128 is silence.
    std::vector<std::uint8_t> loud(5512, 255);
    const Voice eight = VoiceOf(Sound(1, 8, 11025, loud));
    EXPECT_TRUE(eight.record.empty()) << "converted, not played as it stands";
    EXPECT_NEAR(static_cast<double>(eight.Frames()), 5512.0 * 4, 8.0);
    EXPECT_GT(eight.samples[eight.samples.size() / 2], 30000);
    EXPECT_EQ(eight.samples[1000], eight.samples[1001]) << "mono goes to both sides";

    EXPECT_EQ(VoiceOf(Sound(1, 16, 22050, {})).Frames(), 0u);
    EXPECT_EQ(VoiceOf(Sound(1, 8, 316945, {1, 2, 3, 4})).Frames(), 0u) << "less than a frame";
}

TEST(MakeVoice, PlaysSixteenBitSoundsAtTheMixingRateAsTheyStand) {
    // Stereo sample for sample; a cut-off frame is dropped.
    const TSoundRecord stereo =
        Sound(2, 16, kMixRate, {0x10, 0x00, 0xF0, 0xFF, 0x20, 0x00, 0xE0, 0xFF, 0x01});
    const Voice same = VoiceOf(stereo);
    EXPECT_EQ(same.record.data(), stereo.Data.data()) << "the library's own bytes, not a copy";
    EXPECT_TRUE(same.samples.empty());
    ASSERT_EQ(same.Frames(), 2u);
    EXPECT_EQ(Played(same), (std::vector<std::int16_t>{16, -16, 32, -32}));
    // Mono on both sides.
    EXPECT_EQ(Played(VoiceOf(Sound(1, 16, kMixRate, {0x10, 0x00, 0xF0, 0xFF}))),
              (std::vector<std::int16_t>{16, 16, -16, -16}));
}

TEST(MakeVoice, RefusesFormatsItCannotPlay) {
    TSoundRecord notPcm = Flat16(10, 0);
    notPcm.Format.FormatTag = 2;
    EXPECT_FALSE(MakeVoice(notPcm));
    EXPECT_FALSE(MakeVoice(Sound(3, 16, kMixRate, {0, 0, 0, 0, 0, 0})));
    EXPECT_FALSE(MakeVoice(Sound(1, 24, kMixRate, {0, 0, 0})));
    EXPECT_FALSE(MakeVoice(Sound(1, 16, 0, {0, 0})));
}

struct TExpanding {
    std::vector<TSoundRecord> Sounds;
    std::string Refusal;
};

TEST(LibraryRefusal, NamesTheSoundAndWhyBeforeAnyIsConverted) {
    // 3000 bytes at 1 Hz would grow to 504 MiB of samples in a 2 GiB buffer.
    const TSoundRecord slow = Sound(1, 8, 1, std::vector<std::uint8_t>(3000, 200));
    // 38,000 bytes at 100 Hz: 64 MiB of samples each, converted in 256 MiB.
    const TSoundRecord wide = Sound(1, 8, 100, std::vector<std::uint8_t>(38000, 200));
    TSoundRecord adpcm = Flat16(10, 0);
    adpcm.Format.FormatTag = 2;
    const TExpanding cases[] = {
        {{Flat16(10, 0), slow},
         "sound 1: format tag 1, 8-bit mono at 1 Hz: converting it needs 2019 MiB, more than "
         "the 256 MiB allowed"},
        {{wide, wide, wide, wide, wide},
         "sound 4: the sounds up to this one take 320 MiB once converted, more than the 256 MiB "
         "all may take"},
        {{adpcm},
         "sound 0: format tag 2, 16-bit mono at 44100 Hz is not 8- or 16-bit PCM in one or two "
         "channels at 1 to 384000 Hz"},
        {{wide, wide, wide, wide, Flat16(44100, 0)}, ""},
    };
    for (const TExpanding& c : cases)
        EXPECT_EQ(LibraryRefusal(c.Sounds), c.Refusal);

    std::string refusal;
    EXPECT_FALSE(ConvertSamples(slow, refusal));
    EXPECT_EQ(refusal,
              "format tag 1, 8-bit mono at 1 Hz: converting it needs 2019 MiB, more than the 256 "
              "MiB allowed");
    EXPECT_FALSE(ConvertSamples(Flat16(1000, 0), refusal, 1000)) << "a room of 1000 bytes";
    EXPECT_TRUE(ConvertSamples(Flat16(1000, 0), refusal, 8000)) << "converted in 8000 bytes";
    EXPECT_EQ(refusal, "");
}

TEST(SdlAudio, ALibraryThatWouldExpandPastTheBudgetIsRefusedWithOneLineAndNoMemory) {
    const std::size_t before = testing::PeakResidentBytes();
    // Four sounds of 3000 bytes at 1 Hz, as a 12 KB library would hold them.
    const std::vector<TSoundRecord> sounds(4, Sound(1, 8, 1, std::vector<std::uint8_t>(3000, 9)));
    {
        SdlAudio audio;  // with a device or without one, the library is checked alike
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(audio.Prepare(sounds));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said,
                  "Plimbo: sound 0: format tag 1, 8-bit mono at 1 Hz: converting it needs 2019 "
                  "MiB, more than the 256 MiB allowed\n");
    }
    EXPECT_LT(testing::PeakResidentBytes(), before + (std::size_t{64} << 20));
}

TEST(MakeVoice, PanLowersOnlyTheFarSide) {
    struct Case {
        std::int32_t pan, volume;
        float left, right;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},     {-2000, 0, 1.0f, 0.1f},      {2000, 0, 0.1f, 1.0f},
        {10000, 0, 0.0f, 1.0f}, {-10000, -2000, 0.1f, 0.0f}, {0, -10000, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const Voice voice = VoiceOf(Flat16(4, 1000, c.pan, c.volume));
        EXPECT_NEAR(voice.left, c.left, 1e-6) << "pan " << c.pan << " volume " << c.volume;
        EXPECT_NEAR(voice.right, c.right, 1e-6) << "pan " << c.pan << " volume " << c.volume;
    }
}

class MixerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<Voice> voices;
        voices.push_back(VoiceOf(Flat16(100, 1000)));
        voices.push_back(VoiceOf(Flat16(100, 20000, 2000)));  // right side, left at 0.1
        mixer.SetVoices(std::move(voices));
    }

    std::vector<std::int16_t> Mix(std::size_t frames) {
        std::vector<std::int16_t> out(frames * kMixChannels, -1);
        mixer.Mix(out.data(), frames);
        return out;
    }

    const Voice& First() const { return mixer.Voices()[0]; }

    Mixer mixer;
};

TEST_F(MixerTest, SilentUntilPlayedAndSilentAfterTheEnd) {
    EXPECT_EQ(Mix(4), std::vector<std::int16_t>(8, 0));
    mixer.Play(0);
    auto out = Mix(150 + kLate);
    EXPECT_EQ(out[2 * kLate - 1], 0) << "heard after the look-ahead";
    EXPECT_EQ(out[2 * kLate], 1000);
    EXPECT_EQ(out[2 * (kLate + 99) + 1], 1000);
    EXPECT_EQ(out[2 * (kLate + 100)], 0) << "a sound ends after its last frame";
    EXPECT_FALSE(First().playing);
    EXPECT_EQ(First().position, 100u);
}

TEST_F(MixerTest, VoicesAddUpWithTheirGains) {
    mixer.Play(0);
    mixer.Play(1);
    // SDL's conversion of 16-bit samples may be one step off.
    auto out = Mix(1 + kLate);
    EXPECT_NEAR(out[2 * kLate], 1000 + 2000, 1);
    EXPECT_NEAR(out[2 * kLate + 1], 1000 + 20000, 1);
}

// A voice at the mixing format from its samples.
Voice Ready(std::vector<std::int16_t> samples) {
    Voice voice;
    voice.samples = std::move(samples);
    return voice;
}

std::vector<std::int16_t> Square(std::size_t frames, std::size_t period, std::int16_t level) {
    std::vector<std::int16_t> samples;
    for (std::size_t k = 0; k < frames; ++k) {
        const auto v = static_cast<std::int16_t>(k % period < period / 2 ? level : -level);
        samples.push_back(v);
        samples.push_back(v);
    }
    return samples;
}

// A sine of `hertz` at `level` (of 32768), starting at `phase` (radians), both sides alike.
std::vector<std::int16_t> Sine(std::size_t frames, double hertz, double level, double phase) {
    std::vector<std::int16_t> samples;
    for (std::size_t k = 0; k < frames; ++k) {
        const auto v = static_cast<std::int16_t>(std::lround(
            level * std::sin(2 * M_PI * hertz * static_cast<double>(k) / kMixRate + phase)));
        samples.push_back(v);
        samples.push_back(v);
    }
    return samples;
}

// Up to -1.2 dBTP (28541), as the game's sounds are made: every value, both signs.
std::vector<std::int16_t> UnderTheThreshold(std::size_t frames) {
    std::vector<std::int16_t> samples;
    for (std::size_t k = 0; k < frames; ++k) {
        const double wave =
            std::sin(0.01 * static_cast<double>(k)) * std::cos(0.0007 * static_cast<double>(k));
        samples.push_back(static_cast<std::int16_t>(std::lround(28541 * wave)));
        samples.push_back(static_cast<std::int16_t>(std::lround(-28541 * wave)));
    }
    return samples;
}

// Mixes the voices, all started together, for `frames` frames in buffers of 1024, as the
// audio device asks for them.
std::vector<std::int16_t> MixedTogether(std::vector<Voice> voices, std::size_t frames) {
    Mixer mixer;
    const auto count = static_cast<int>(voices.size());
    mixer.SetVoices(std::move(voices));
    for (int v = 0; v < count; ++v)
        mixer.Play(v);
    std::vector<std::int16_t> out(frames * kMixChannels);
    for (std::size_t done = 0; done < frames; done += 1024)
        mixer.Mix(out.data() + done * kMixChannels, std::min<std::size_t>(1024, frames - done));
    return out;
}

TEST(Limiter, HoldsTheTruePeakUnderTheCeilingHoweverManySoundsOverlap) {
    struct Case {
        const char* what;
        std::vector<Voice> voices;  // started together
    };
    const auto many = [](std::size_t count, const std::vector<std::int16_t>& samples) {
        return std::vector<Voice>(count, Ready(samples));
    };
    // Samples that stay under the threshold, with peaks between them far over it: a sine at
    // a quarter of the rate, sampled 45 degrees off its crests, peaks 3 dB over its samples,
    // at full scale.
    const std::vector<std::int16_t> between = Sine(8192, kMixRate / 4.0, 32767, M_PI / 4);
    // A loud sound out of silence: the look-ahead has the gain down before its first crest.
    std::vector<std::int16_t> sudden(2 * 3000, 0);
    const std::vector<std::int16_t> burst = Square(5192, 60, 32767);
    sudden.insert(sudden.end(), burst.begin(), burst.end());
    std::vector<Case> cases;
    cases.push_back({"two loud sounds", many(2, Square(8192, 100, 32767))});
    cases.push_back({"all twelve sounds, low", many(12, Square(8192, 400, 32767))});
    cases.push_back({"all twelve sounds, high", many(12, Square(8192, 10, 32767))});
    cases.push_back({"peaks between the samples", many(1, between)});
    cases.push_back({"a burst out of silence", many(3, sudden)});
    cases.push_back({"the game's loudest sounds, three at once",
                     {Ready(UnderTheThreshold(8192)), Ready(Sine(8192, 440, 28541, 0)),
                      Ready(Sine(8192, 3000, 28541, 1))}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::int16_t> out = MixedTogether(std::move(c.voices), 8192);
        const double peak = testing::TruePeakDbtp(out, kMixChannels);
        EXPECT_LE(peak, -1.0);
        EXPECT_GT(peak, -2.0) << "loud, not squashed";
    }
}

TEST(Limiter, ASquareWaveStaysSquareOnceTheGainHasSettled) {
    for (const std::size_t period : {10u, 100u, 400u}) {
        SCOPED_TRACE(period);
        const std::vector<std::int16_t> out =
            MixedTogether(std::vector<Voice>(12, Ready(Square(4096, period, 32767))), 4096);
        // The half-wave that went in at frame 2000 comes out flat.
        const std::size_t first = 2 * (2000 + kLate);
        EXPECT_EQ(out[first], out[first + 2 * (period / 2 - 1)]);
        EXPECT_GT(out[first], 20000);
    }
}

// The library format's own 8-bit mono sounds at 11,025 Hz: converted and mixed like any other,
// a lone quiet one as converted, twelve loud ones under the ceiling.
TEST(Limiter, EightBitSoundsAt11025HzPlayToo) {
    std::vector<std::uint8_t> quiet;
    std::vector<std::uint8_t> loud;
    for (int k = 0; k < 11025; ++k) {
        quiet.push_back(static_cast<std::uint8_t>(128 + 60 * std::sin(0.05 * k)));
        loud.push_back(k % 8 < 4 ? 255 : 0);
    }
    const TSoundRecord quietSound = Sound(1, 8, 11025, quiet);
    Mixer mixer;
    std::vector<Voice> voices;
    voices.push_back(VoiceOf(quietSound));
    for (int v = 0; v < 12; ++v)
        voices.push_back(VoiceOf(Sound(1, 8, 11025, loud)));
    mixer.SetVoices(std::move(voices));

    std::string refusal;
    const std::vector<std::int16_t> converted = ConvertSamples(quietSound, refusal).value();
    std::vector<std::int16_t> out(converted.size() + kLate * kMixChannels);
    mixer.Play(0);
    mixer.Mix(out.data(), out.size() / kMixChannels);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + kLate * kMixChannels, out.end()), converted);

    for (int v = 1; v <= 12; ++v)
        mixer.Play(v);
    mixer.Mix(out.data(), out.size() / kMixChannels);
    EXPECT_LE(testing::TruePeakDbtp(out, kMixChannels), -1.0);
}

TEST(Limiter, LeavesALoneSoundUnderTheThresholdAsRecorded) {
    const std::vector<std::int16_t> sound = UnderTheThreshold(20000);
    Mixer mixer;
    std::vector<Voice> voices;
    voices.push_back(Ready(sound));
    voices.push_back(Ready(Square(2000, 50, 32767)));
    voices.push_back(Ready(Square(2000, 50, 32767)));
    mixer.SetVoices(std::move(voices));

    // The sound as it comes out, after the look-ahead.
    const auto heard = [&mixer, &sound] {
        std::vector<std::int16_t> out(sound.size() + kLate * kMixChannels);
        mixer.Mix(out.data(), out.size() / kMixChannels);
        return std::vector<std::int16_t>(out.begin() + kLate * kMixChannels, out.end());
    };
    mixer.Play(0);
    EXPECT_EQ(heard(), sound);

    // After a loud overlap has passed and the gain has come back, bit for bit again.
    mixer.Play(1);
    mixer.Play(2);
    std::vector<std::int16_t> out(2000 * kMixChannels);
    mixer.Mix(out.data(), 2000);
    EXPECT_LE(testing::TruePeakDbtp(out, kMixChannels), -1.0);
    std::vector<std::int16_t> silence(kMixRate * kMixChannels);
    mixer.Mix(silence.data(), kMixRate);  // one second
    mixer.Restart(0);
    EXPECT_EQ(heard(), sound);
}

TEST_F(MixerTest, StopKeepsThePositionAndPlayGoesOnFromIt) {
    mixer.Play(0);
    Mix(30);
    mixer.Stop(0);
    Mix(kLate);  // what was mixed before the stop comes out
    EXPECT_EQ(Mix(10), std::vector<std::int16_t>(20, 0));
    EXPECT_EQ(First().position, 30u);
    mixer.Play(0);
    Mix(10);
    EXPECT_EQ(First().position, 40u);
    mixer.Play(0);  // already playing: nothing changes
    EXPECT_EQ(First().position, 40u);
    EXPECT_TRUE(First().playing);
}

TEST_F(MixerTest, PlayAfterTheEndStartsAgainAndRestartRewinds) {
    mixer.Play(0);
    Mix(100);
    ASSERT_FALSE(First().playing);
    mixer.Play(0);
    EXPECT_TRUE(First().playing);
    EXPECT_EQ(First().position, 0u);
    Mix(60);
    mixer.Restart(0);
    EXPECT_EQ(First().position, 0u);
    EXPECT_TRUE(First().playing);
    mixer.Stop(0);
    mixer.Restart(0);
    EXPECT_TRUE(First().playing);
}

TEST(MixerPending, CuesBeforeTheSamplesArriveTakeEffectOnArrival) {
    const TSoundRecord sound = Flat16(100, 500);
    Mixer mixer;
    std::vector<Voice> voices;
    for (int k = 0; k < 3; ++k)
        voices.push_back(PendingVoice(sound));
    mixer.SetVoices(std::move(voices));
    mixer.Restart(0);
    mixer.Play(1);
    mixer.Stop(1);
    std::vector<std::int16_t> out((2 + kLate) * kMixChannels, -1);
    mixer.Mix(out.data(), 2 + kLate);
    EXPECT_EQ(out, std::vector<std::int16_t>(out.size(), 0)) << "nothing to play yet";
    EXPECT_EQ(mixer.Voices()[0].position, 0u);

    std::string refusal;
    for (int k = 0; k < 3; ++k)
        mixer.Install(k, ConvertSamples(sound, refusal).value());
    mixer.Mix(out.data(), 2 + kLate);
    EXPECT_EQ(out[2 * kLate - 1], 0);
    EXPECT_NEAR(out[2 * kLate], 500, 1) << "only the restarted sound plays, from its start";
    EXPECT_EQ(mixer.Voices()[0].position, 2u + kLate);
    EXPECT_FALSE(mixer.Voices()[1].playing);
    EXPECT_FALSE(mixer.Voices()[2].playing);
}

TEST_F(MixerTest, NumbersTheLibraryDoesNotHoldAreIgnored) {
    for (int sound : {-1, 2, 1000}) {
        mixer.Play(sound);
        mixer.Restart(sound);
        mixer.Stop(sound);
    }
    EXPECT_EQ(Mix(2), std::vector<std::int16_t>(4, 0));
}

}  // namespace
}  // namespace plimbo::platform
