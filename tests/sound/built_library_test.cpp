// The sound library the build makes (dat/plimbo.sdl), read through the game's reader: the
// game's twelve sounds, each fit for its part, at the loudness the plan in sounds/sounds.txt
// gives its role, carrying through a small speaker and never clipping. Loudness and true peak
// are measured here with libebur128 (EBU R128), as a player's meter would, independently of
// the tool that made the sounds.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "sound/sound_library.h"
#include "sound_list.h"

namespace plimbo {
namespace {

enum class Group { Effect, Music };

struct Role {
    const char* name;
    Group group;
    double shortest, longest;  // seconds
};

// The sounds by number, with the lengths their parts allow: the effects under 0.6 s, the
// jingles under 2 s, the game-over tune 2 to 4 s and the menu music 30 to 60 s.
const Role kRoles[] = {
    {"turn", Group::Effect, 0.02, 0.6},    {"row", Group::Effect, 0.02, 0.6},
    {"start", Group::Effect, 0.3, 2},      {"land", Group::Effect, 0.02, 0.6},
    {"entered", Group::Effect, 0.3, 2},    {"bite", Group::Effect, 0.02, 0.6},
    {"drop", Group::Effect, 0.02, 0.6},    {"shift", Group::Effect, 0.02, 0.6},
    {"notentered", Group::Effect, 0.3, 2}, {"gamemusic", Group::Music, 1, 10},
    {"menumusic", Group::Music, 30, 60},   {"gameover", Group::Music, 2, 4},
};

struct Measured {
    std::vector<float> samples;  // interleaved, full scale is 1
    int channels = 1;
    double seconds = 0;
    double lufs = 0;
    double truePeakDb = 0;
    int fullScale = 0;  // samples at -32768 or 32767
};

using Meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;

// A meter for `channels` channels at 44,100 Hz; a mono sound plays from both speakers.
Meter MeterOf(int channels, int mode) {
    Meter meter(ebur128_init(static_cast<unsigned>(channels), 44100, static_cast<unsigned>(mode)),
                [](ebur128_state* s) { ebur128_destroy(&s); });
    if (channels == 1) ebur128_set_channel(meter.get(), 0, EBUR128_DUAL_MONO);
    return meter;
}

// The integrated loudness of interleaved samples, a sound under 400 ms heard as that block
// with silence after it.
double Lufs(const std::vector<float>& samples, int channels) {
    const Meter meter = MeterOf(channels, EBUR128_MODE_I);
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    ebur128_add_frames_float(meter.get(), samples.data(), frames);
    constexpr std::size_t kBlock = 44100 * 4 / 10;
    if (frames < kBlock) {
        const std::vector<float> silence((kBlock - frames) * channels, 0.0f);
        ebur128_add_frames_float(meter.get(), silence.data(), kBlock - frames);
    }
    double lufs = 0;
    ebur128_loudness_global(meter.get(), &lufs);
    return lufs;
}

// The loudest momentary loudness (400 ms), looked at every 10 ms, with 400 ms of silence after.
double LoudestMomentary(std::vector<float> samples, int channels) {
    const Meter meter = MeterOf(channels, EBUR128_MODE_M);
    samples.resize(samples.size() + 44100 * 4 / 10 * channels, 0.0f);
    constexpr std::size_t kStep = 441;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    double loudest = -HUGE_VAL;
    for (std::size_t at = 0; at < frames; at += kStep) {
        ebur128_add_frames_float(meter.get(), samples.data() + at * channels,
                                 std::min(kStep, frames - at));
        double momentary = -HUGE_VAL;
        if (at >= 44100 * 4 / 10 && ebur128_loudness_momentary(meter.get(), &momentary) == 0) {
            loudest = std::max(loudest, momentary);
        }
    }
    return loudest;
}

// The samples through a small speaker, which gives nothing of the bass: a fourth-order
// Butterworth high-pass at 250 Hz, as two second-order sections.
std::vector<float> ThroughASmallSpeaker(std::vector<float> samples, int channels) {
    constexpr double kHz = 250;
    const double w = 2 * std::numbers::pi * kHz / 44100;
    for (const double q : {0.5411961, 1.3065630}) {
        const double alpha = std::sin(w) / (2 * q);
        const double b0 = (1 + std::cos(w)) / 2 / (1 + alpha);
        const double b1 = -2 * b0;
        const double a1 = -2 * std::cos(w) / (1 + alpha);
        const double a2 = (1 - alpha) / (1 + alpha);
        for (int c = 0; c < channels; ++c) {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (std::size_t k = c; k < samples.size(); k += channels) {
                const double x = samples[k];
                const double y = b0 * (x + x2) + b1 * x1 - a1 * y1 - a2 * y2;
                x2 = x1, x1 = x, y2 = y1, y1 = y;
                samples[k] = static_cast<float>(y);
            }
        }
    }
    return samples;
}

Measured Measure(const TSoundRecord& sound) {
    Measured m;
    m.channels = sound.Format.Channels;
    const TSoundData all = ReadSamples(sound);
    m.samples.resize(all.size() / 2);
    const std::uint8_t* bytes = all.data();
    for (std::size_t k = 0; k < m.samples.size(); ++k) {
        const auto s = static_cast<std::int16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
        m.samples[k] = static_cast<float>(s) / 32768.0f;
        m.fullScale += s == 32767 || s == -32768;
    }
    const std::size_t frames = m.samples.size() / static_cast<std::size_t>(m.channels);
    m.seconds = static_cast<double>(frames) / sound.Format.SamplesPerSec;

    m.lufs = Lufs(m.samples, m.channels);
    const Meter meter = MeterOf(m.channels, EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(meter.get(), m.samples.data(), frames);
    double peak = 0;
    for (int c = 0; c < m.channels; ++c) {
        double p = 0;
        ebur128_true_peak(meter.get(), static_cast<unsigned>(c), &p);
        peak = std::max(peak, p);
    }
    m.truePeakDb = 20 * std::log10(peak);
    return m;
}

// The loudest sample of the sound's frames from `from` to `to` seconds, in dBFS.
double PeakDb(const Measured& m, double from, double to, int rate) {
    const auto first = static_cast<std::size_t>(std::max(0.0, from) * rate) * m.channels;
    const auto end = std::min(m.samples.size(), static_cast<std::size_t>(to * rate) * m.channels);
    float peak = 0;
    for (std::size_t k = first; k < end; ++k)
        peak = std::max(peak, std::abs(m.samples[k]));
    return 20 * std::log10(std::max(peak, 1e-9f));
}

class BuiltLibrary : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        library = new TDGCSoundLib;
        loadError = library->LoadFromFile(PLIMBO_TEST_SOUND_LIBRARY);
        if (!loadError) {
            for (const TSoundRecord& sound : library->Sounds())
                measured.push_back(Measure(sound));
        }
    }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
        measured.clear();
    }
    void SetUp() override {
        ASSERT_EQ(loadError, std::nullopt);
        ASSERT_EQ(library->Count(), 12);
    }

    static TDGCSoundLib* library;
    static std::optional<std::string> loadError;
    static std::vector<Measured> measured;
};
TDGCSoundLib* BuiltLibrary::library = nullptr;
std::optional<std::string> BuiltLibrary::loadError;
std::vector<Measured> BuiltLibrary::measured;

TEST_F(BuiltLibrary, HoldsTheTwelveSoundsIn16BitPcmAtFullBandwidth) {
    for (std::size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(kRoles[n].name);
        const TSoundRecord& s = library->Sounds()[n];
        const TSoundFormat& f = s.Format;
        EXPECT_EQ(s.Name, kRoles[n].name);
        EXPECT_EQ(f.FormatTag, 1);
        EXPECT_TRUE(f.Channels == 1 || f.Channels == 2);
        EXPECT_EQ(f.SamplesPerSec, 44100u);
        EXPECT_EQ(f.BitsPerSample, 16);
        EXPECT_EQ(f.BlockAlign, f.Channels * 2);
        EXPECT_EQ(f.AvgBytesPerSec, f.SamplesPerSec * f.BlockAlign);
        EXPECT_EQ(f.ExtraSize, 0);
        EXPECT_EQ(s.Pan, 0);
        EXPECT_EQ(s.Volume, 0);
        EXPECT_EQ(s.Size() % f.BlockAlign, 0u);
    }
}

// Read from its file, the library holds in memory only what a cue needs at once: each sound's
// first quarter of a second (the short effects whole); the rest is read as it plays, and is
// the file's own bytes.
TEST_F(BuiltLibrary, HoldsOnlyTheSoundsHeadsInMemory) {
    std::ifstream in(PLIMBO_TEST_SOUND_LIBRARY, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    TDGCSoundLib whole;
    ASSERT_EQ(whole.LoadFromBytes(file), std::nullopt);
    std::size_t held = 0;
    for (std::size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(kRoles[n].name);
        const TSoundRecord& s = library->Sounds()[n];
        const std::size_t quarter = s.Format.AvgBytesPerSec / 4 + s.Format.BlockAlign;
        EXPECT_LE(s.Data.size(), quarter);
        EXPECT_EQ(s.Rest.empty(), s.Size() <= quarter);
        EXPECT_EQ(ReadSamples(s), whole.Sounds()[n].Data);
        held += s.Data.size();
    }
    EXPECT_LT(held, std::size_t{512} << 10) << "of a 9.8 MB library";
}

TEST_F(BuiltLibrary, EverySoundStartsAtOnceAndLastsAsLongAsItsPart) {
    for (std::size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(kRoles[n].name);
        const Measured& m = measured[n];
        const int rate = static_cast<int>(library->Sounds()[n].Format.SamplesPerSec);
        EXPECT_GE(m.seconds, kRoles[n].shortest);
        EXPECT_LT(m.seconds, kRoles[n].longest);
        if (n == 10) {
            // The menu music swells up from nothing, heard at once all the same.
            EXPECT_GT(PeakDb(m, 0, 0.01, rate), -50) << "silent in its first 10 ms";
            EXPECT_LT(PeakDb(m, 0, 0.01, rate), -30) << "no swell: it starts on a beat";
            EXPECT_GT(PeakDb(m, 0, 0.1, rate), -36) << "still faint after 100 ms";
        } else {
            EXPECT_GT(PeakDb(m, 0, 0.01, rate), -30) << "silent in its first 10 ms";
        }
        EXPECT_LT(PeakDb(m, m.seconds - 0.005, m.seconds, rate), -30) << "ends with a click";
    }
}

TEST_F(BuiltLibrary, NoSoundIsSilentOrClips) {
    for (std::size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(kRoles[n].name);
        EXPECT_GT(measured[n].lufs, -40);
        EXPECT_EQ(measured[n].fullScale, 0);
        EXPECT_LE(measured[n].truePeakDb, -1.0);
    }
}

// The plan gives each role its loudness: the cues a player gives all the time lowest, the
// landing in the middle, the reward on top, the music under the effects.
TEST_F(BuiltLibrary, EachSoundSitsAtItsRolesLoudness) {
    std::ifstream in(PLIMBO_TEST_SOUND_LIST);
    mksdl::SoundList list;
    ASSERT_EQ(mksdl::ReadSoundList(in, list), std::nullopt);
    ASSERT_EQ(list.sounds.size(), 12u);
    for (std::size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(kRoles[n].name);
        EXPECT_NEAR(measured[n].lufs, list.lufs.at(list.sounds[n].group), 1.0);
    }
    // Quietest first: shift, turn, fast drop, landing, bite, row chime.
    const std::size_t rising[] = {7, 0, 6, 3, 5, 1};
    for (std::size_t k = 0; k + 1 < std::size(rising); ++k) {
        SCOPED_TRACE(kRoles[rising[k]].name);
        EXPECT_LT(measured[rising[k]].lufs + 1, measured[rising[k + 1]].lufs);
    }
    for (const std::size_t music : {9, 10, 11})
        EXPECT_LT(measured[music].lufs + 3, measured[1].lufs) << "under the row chime";
    // The jingle over the game-over tune sits under the other jingles.
    EXPECT_LT(measured[4].lufs + 2, measured[8].lufs);
    EXPECT_LT(measured[4].lufs + 2, measured[2].lufs);
}

// Left or Right held: the key repeats 25 times a second, each shift restarting the tick. The
// train is no louder, over any 400 ms, than the row chime.
TEST_F(BuiltLibrary, AHeldShiftStaysUnderTheRowChime) {
    const Measured& shift = measured[7];
    const std::size_t period = 44100 / 25;
    const std::size_t frames = shift.samples.size() / shift.channels;
    std::vector<float> train(3 * 44100 * shift.channels, 0.0f);
    for (std::size_t k = 0; k < train.size() / shift.channels; ++k) {
        if (k % period < frames) {
            for (int c = 0; c < shift.channels; ++c)
                train[k * shift.channels + c] = shift.samples[(k % period) * shift.channels + c];
        }
    }
    const double held = LoudestMomentary(train, shift.channels);
    const double row = LoudestMomentary(measured[1].samples, measured[1].channels);
    EXPECT_LT(held, row);
    EXPECT_GT(held, row - 12) << "still heard";
}

// Every effect and jingle keeps its character on a laptop's speaker: through a 250 Hz
// high-pass it loses at most 6 LU.
TEST_F(BuiltLibrary, EveryCueCarriesThroughASmallSpeaker) {
    for (std::size_t n = 0; n < 9; ++n) {
        SCOPED_TRACE(kRoles[n].name);
        const Measured& m = measured[n];
        EXPECT_LT(m.lufs - Lufs(ThroughASmallSpeaker(m.samples, m.channels), m.channels), 6.0);
    }
}

// The menu music has dynamics: a quiet opening, a fuller middle.
TEST_F(BuiltLibrary, MenuMusicHasALoudnessRangeOfAtLeast4Lu) {
    const Measured& menu = measured[10];
    const Meter meter = MeterOf(menu.channels, EBUR128_MODE_LRA);
    ebur128_add_frames_float(meter.get(), menu.samples.data(),
                             menu.samples.size() / static_cast<std::size_t>(menu.channels));
    double range = 0;
    ebur128_loudness_range(meter.get(), &range);
    EXPECT_GE(range, 4.0);
}

TEST_F(BuiltLibrary, MenuMusicEndsInAShortTailSoItsRepeatIsNoBreak) {
    const Measured& menu = measured[10];
    const int rate = static_cast<int>(library->Sounds()[10].Format.SamplesPerSec);
    // 22 bars of 2 s, less the 40 to 80 ms by which the attract timer's restart comes after
    // the end on average: on the next downbeat.
    EXPECT_GT(menu.seconds, 44 - 0.08);
    EXPECT_LT(menu.seconds, 44 - 0.04);
    // It has died away by its last 50 ms, and the attract timer's restart comes within
    // 100 ms of its end: the listener hears the tune begin again, not a cut.
    EXPECT_LT(PeakDb(menu, menu.seconds - 0.05, menu.seconds, rate), -50);
    // The tail is short: two to three seconds before the end the home chord still sounds.
    EXPECT_GT(PeakDb(menu, menu.seconds - 3, menu.seconds - 2, rate), -30);
}

}  // namespace
}  // namespace plimbo
