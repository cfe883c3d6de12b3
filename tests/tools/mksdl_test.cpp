// plimbo-mksdl's own pieces: the sound list and effects files a sound designer edits (a
// mistake is named with its line), and the mastering that brings a sound to its loudness
// under the true-peak ceiling.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

#include "effect_synth.h"
#include "mastering.h"
#include "sound_list.h"

namespace plimbo::mksdl {
namespace {

TEST(SoundList, ReadsTheGroupsAndSoundsInOrder) {
    std::istringstream in(
        "# a comment\n"
        "effects effects.txt\n"
        "loudness effect -20   # LUFS\n"
        "loudness music -23\n"
        "true-peak -1.5\n"
        "rate music 22050\n"
        "turn  effects.txt:click  effect  0.25\n"
        "menu  menu_music.abc     music   44\n");
    SoundList list;
    ASSERT_EQ(ReadSoundList(in, list), std::nullopt);
    EXPECT_EQ(list.lufs.at("effect"), -20);
    EXPECT_EQ(list.lufs.at("music"), -23);
    EXPECT_EQ(list.truePeak, -1.5);
    EXPECT_EQ(list.rates, (std::map<std::string, int>{{"music", 22050}}));
    ASSERT_EQ(list.sounds.size(), 2u);
    EXPECT_EQ(list.sounds[0].name, "turn");
    EXPECT_EQ(list.sounds[0].effect, "click");
    EXPECT_EQ(list.sounds[0].score, "");
    EXPECT_EQ(list.sounds[0].longest, 0.25);
    EXPECT_EQ(list.sounds[1].score, "menu_music.abc");
    EXPECT_EQ(list.sounds[1].group, "music");
}

TEST(EffectsFile, ReadsLayersWithGlidesAndSweeps) {
    std::istringstream in(
        "[pop]\n"
        "tone hz=900..200 glide=0.05 decay=0.08 level=-3   # the pop\n"
        "noise at=0.02 filter=bandpass cutoff=3000..800 q=1.4 drive=12\n");
    EffectBook book;
    ASSERT_EQ(ReadEffects(in, book), std::nullopt);
    const Effect& pop = book.at("pop");
    ASSERT_EQ(pop.layers.size(), 2u);
    EXPECT_EQ(pop.layers[0].hz, 900);
    EXPECT_EQ(pop.layers[0].hzTo, 200);
    EXPECT_EQ(pop.layers[0].levelDb, -3);
    EXPECT_EQ(pop.layers[1].source, Source::Noise);
    EXPECT_EQ(pop.layers[1].filter, Filter::Bandpass);
    EXPECT_EQ(pop.layers[1].cutoffTo, 800);

    const RenderedSound sound = RenderEffect(pop);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_NEAR(sound.Seconds(), 0.02 + 0.001 + 0.1, 0.001) << "the last layer's end";
    EXPECT_EQ(RenderEffect(pop).samples, sound.samples) << "the same every time";
}

// Mistakes a designer may make, each named with its line.
TEST(SourceFiles, MistakesAreNamedWithTheirLine) {
    struct Case {
        const char* text;
        bool effects;  // an effects file, else a sound list
        const char* error;
    };
    const Case cases[] = {
        {"[a]\ntone hz=5\n", true, "2: the setting hz cannot be \"5\""},
        {"[a]\ntone hx=500\n", true, "2: unknown setting hx"},
        {"[a]\nbuzz hz=500\n", true, "2: a layer is \"tone\" or \"noise\""},
        {"tone hz=500\n", true, "1: a layer before the first [name]"},
        {"[a]\ntone\n[a]\n", true, "3: a second effect named a"},
        {"[a]\ntone wave=bell\n", true, "2: the setting wave cannot be \"bell\""},
        {"[a]\n[b]\ntone\n", true, "the effect a has no layers"},
        {"loudness effect -20\nturn turn.wav effect 1\n", false, "2: the source turn.wav"},
        {"turn turn.abc effect 1\n", false, "1: the group effect has no loudness line"},
        {"loudness effect -20\naverylongname a.abc effect 1\n", false, "longer than 11"},
        {"loudness effect -20\nturn a.abc effect 0\n", false, "2: LONGEST is seconds"},
        {"loudness effect 3\n", false, "1: loudness GROUP LUFS"},
        {"rate music 11025\n", false, "1: rate GROUP HZ (44100 or 22050)"},
        {"# nothing\n", false, "the list names no sounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        EffectBook book;
        SoundList list;
        const auto error = c.effects ? ReadEffects(in, book) : ReadSoundList(in, list);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find(c.error), std::string::npos) << *error;
    }
}

RenderedSound Tone(double seconds, double amplitude, double hz) {
    RenderedSound sound;
    sound.channels = 2;
    for (int k = 0; k < static_cast<int>(seconds * kSoundRate); ++k) {
        const auto s =
            static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * k / kSoundRate));
        sound.samples.push_back(s);
        sound.samples.push_back(s);
    }
    return sound;
}

// The amplitude of a tone at `hz` in a sound's left channel, by correlation, away from its ends.
double AmplitudeAt(const RenderedSound& sound, double hz) {
    double sine = 0;
    double cosine = 0;
    const std::size_t frames = sound.Frames();
    for (std::size_t k = frames / 10; k < frames - frames / 10; ++k) {
        const double phase = 2 * std::numbers::pi * hz * static_cast<double>(k) / sound.rate;
        sine += sound.samples[k * sound.channels] * std::sin(phase);
        cosine += sound.samples[k * sound.channels] * std::cos(phase);
    }
    return 2 * std::hypot(sine, cosine) / static_cast<double>(frames - 2 * (frames / 10));
}

TEST(HalveRate, KeepsTheBandBelow10KhzAndLetsNothingFoldBack) {
    struct Case {
        double hz;    // of a tone at 44,100 Hz, amplitude 0.5
        double kept;  // its amplitude at 22,050 Hz, within 1%
        double at;    // where it is heard then
    };
    const Case cases[] = {
        {1000, 0.5, 1000},
        {9000, 0.5, 9000},
        // 15 kHz would fold back to 7.05 kHz.
        {15000, 0, 7050},
        {12000, 0, 10050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        RenderedSound sound = Tone(0.5, 0.5, c.hz);
        HalveRate(sound);
        EXPECT_EQ(sound.rate, kSoundRate / 2);
        EXPECT_EQ(sound.channels, 2);
        EXPECT_EQ(sound.Frames(), static_cast<std::size_t>(0.5 * kSoundRate) / 2);
        EXPECT_NEAR(AmplitudeAt(sound, c.at), c.kept, 0.005);
        EXPECT_NEAR(sound.Seconds(), 0.5, 0.001);
    }
}

TEST(Master, BringsASoundToItsLoudnessUnderTheCeiling) {
    struct Case {
        const char* what;
        RenderedSound sound;
        bool limited;
    };
    // Spikes on a quiet tone, one at the very start as a click has it: to reach the
    // loudness, their peaks must be limited.
    RenderedSound spiky = Tone(1, 0.1, 440);
    for (const int at : {0, 20000}) {
        for (int k = 0; k < 80; ++k)
            spiky.samples[static_cast<std::size_t>(at + k)] = 0.9f;
    }
    const Case cases[] = {
        {"a quiet tone", Tone(1, 0.01, 440), false},
        {"a loud tone", Tone(0.5, 0.99, 1000), false},
        {"a 50 ms beep", Tone(0.05, 0.3, 2000), false},
        {"a spike on a quiet tone", spiky, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderedSound sound = c.sound;
        MasterReport report;
        ASSERT_EQ(Master(sound, -20, -1, report), std::nullopt);
        const Loudness heard = Measure(FromPcm16(ToPcm16(sound), sound.channels));
        EXPECT_NEAR(heard.integrated, -20, 0.1);
        EXPECT_LE(heard.truePeak, -1);
        EXPECT_EQ(report.after.integrated, heard.integrated);
        EXPECT_EQ(report.limitedDb > 0, c.limited);
    }
}

TEST(Master, RefusesASilentSoundAndOneTooSpikyForItsLoudness) {
    RenderedSound silent = Tone(0.5, 0, 440);
    RenderedSound click = Tone(0.5, 0, 440);
    click.samples[1000] = click.samples[1001] = 0.5f;  // one sample: no loudness to speak of
    MasterReport report;
    EXPECT_EQ(Master(silent, -20, -1, report), "the sound is silent");
    const auto error = Master(click, -20, -1, report);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("LUFS"), std::string::npos) << *error;
}

TEST(TrimSilence, StartsAtTheFirstSoundAndEndsWithoutAClick) {
    RenderedSound sound = Tone(0.2, 0.5, 441);
    sound.samples.insert(sound.samples.begin(), 2 * 1000, 0.0f);  // silence before
    sound.samples.insert(sound.samples.end(), 2 * 3000, 0.0f);    // and after
    TrimSilence(sound);
    EXPECT_NEAR(sound.Seconds(), 0.2, 0.001);
    EXPECT_GT(std::abs(sound.samples[2 * 2]), 0.01f) << "starts at once";
    EXPECT_EQ(sound.samples.back(), 0.0f) << "faded to silence";

    FitLength(sound, 0.1);
    EXPECT_NEAR(sound.Seconds(), 0.1, 0.001);
    EXPECT_EQ(sound.samples.back(), 0.0f);
}

}  // namespace
}  // namespace plimbo::mksdl
