// The sound library the build makes (dat/plimbo.sdl), read through the game's reader: the
// game's twelve sounds, each fit for its part, matched in loudness and never clipping.
// Loudness and true peak are measured here with libebur128 (EBU R128), as a player's meter
// would, independently of the tool that made the sounds.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sound/sound_library.h"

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
    const unsigned long rate = sound.Format.SamplesPerSec;
    m.seconds = static_cast<double>(frames) / static_cast<double>(rate);

    const std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
        ebur128_init(static_cast<unsigned>(m.channels), rate,
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    // A mono sound plays from both speakers.
    if (m.channels == 1) ebur128_set_channel(meter.get(), 0, EBUR128_DUAL_MONO);
    ebur128_add_frames_float(meter.get(), m.samples.data(), frames);
    // A sound shorter than one 400 ms block is heard as that block with silence after it.
    const std::size_t block = rate * 4 / 10;
    if (frames < block) {
        const std::vector<float> silence((block - frames) * m.channels, 0.0f);
        ebur128_add_frames_float(meter.get(), silence.data(), block - frames);
    }
    ebur128_loudness_global(meter.get(), &m.lufs);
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

TEST_F(BuiltLibrary, HoldsTheTwelveSoundsIn16BitPcm) {
    for (std::size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(kRoles[n].name);
        const TSoundRecord& s = library->Sounds()[n];
        const TSoundFormat& f = s.Format;
        EXPECT_EQ(s.Name, kRoles[n].name);
        EXPECT_EQ(f.FormatTag, 1);
        EXPECT_TRUE(f.Channels == 1 || f.Channels == 2);
        EXPECT_TRUE(f.SamplesPerSec == 22050 || f.SamplesPerSec == 44100);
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
    EXPECT_LT(held, std::size_t{400} << 10) << "of a 5.8 MB library";
}

TEST_F(BuiltLibrary, EverySoundStartsAtOnceAndLastsAsLongAsItsPart) {
    for (std::size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(kRoles[n].name);
        const Measured& m = measured[n];
        const int rate = static_cast<int>(library->Sounds()[n].Format.SamplesPerSec);
        EXPECT_GE(m.seconds, kRoles[n].shortest);
        EXPECT_LT(m.seconds, kRoles[n].longest);
        EXPECT_GT(PeakDb(m, 0, 0.01, rate), -30) << "silent in its first 10 ms";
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

TEST_F(BuiltLibrary, EffectsShareOneLoudnessAndTheMusicSitsAbout3LuUnder) {
    std::vector<double> effects;
    std::vector<double> music;
    for (std::size_t n = 0; n < 12; ++n)
        (kRoles[n].group == Group::Effect ? effects : music).push_back(measured[n].lufs);
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v)
            sum += x;
        return sum / static_cast<double>(v.size());
    };
    const double effectLufs = mean(effects);
    for (std::size_t n = 0; n < 12; ++n) {
        SCOPED_TRACE(kRoles[n].name);
        const double expected = kRoles[n].group == Group::Effect ? effectLufs : effectLufs - 3;
        EXPECT_NEAR(measured[n].lufs, expected, 1.5);
    }
    EXPECT_NEAR(mean(music), effectLufs - 3, 1.0);
}

TEST_F(BuiltLibrary, MenuMusicEndsInAShortTailSoItsRepeatIsNoBreak) {
    const Measured& menu = measured[10];
    const int rate = static_cast<int>(library->Sounds()[10].Format.SamplesPerSec);
    // It has died away by its last 50 ms, and the attract timer's restart comes within
    // 100 ms of its end: the listener hears the tune begin again, not a cut.
    EXPECT_LT(PeakDb(menu, menu.seconds - 0.05, menu.seconds, rate), -50);
    // The tail is short: two to three seconds before the end the home chord still sounds.
    EXPECT_GT(PeakDb(menu, menu.seconds - 3, menu.seconds - 2, rate), -30);
}

}  // namespace
}  // namespace plimbo
