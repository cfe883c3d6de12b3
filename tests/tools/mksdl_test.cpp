// plimbo-mksdl's own pieces: the sound list and effects files a sound designer edits (a
// mistake is named with its line), the MIDI files it plays with a player's feel, the mastering
// that brings a sound to its loudness under the true-peak ceiling, and the measures it prints.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>
#include <string>

#include "effect_synth.h"
#include "mastering.h"
#include "midi_file.h"
#include "score_player.h"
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
        "feel 10 4\n"
        "train turn 25 under menu\n"
        "small-speaker 250 6 effect\n"
        "turn  effects.txt:click  effect  0.25\n"
        "menu  menu_music.abc     music   44\n");
    SoundList list;
    ASSERT_EQ(ReadSoundList(in, list), std::nullopt);
    EXPECT_EQ(list.lufs.at("effect"), -20);
    EXPECT_EQ(list.lufs.at("music"), -23);
    EXPECT_EQ(list.truePeak, -1.5);
    EXPECT_EQ(list.feel.velocity, 10);
    EXPECT_DOUBLE_EQ(list.feel.seconds, 0.004);
    ASSERT_EQ(list.trains.size(), 1u);
    EXPECT_EQ(list.trains[0].sound, "turn");
    EXPECT_EQ(list.trains[0].perSecond, 25);
    EXPECT_EQ(list.trains[0].under, "menu");
    EXPECT_EQ(list.speakerHz, 250);
    EXPECT_EQ(list.speakerLu, 6);
    EXPECT_EQ(list.speakerGroups, std::set<std::string>{"effect"});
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
        {"feel 10\n", false, "1: feel VELOCITY MILLISECONDS"},
        {"train turn 25 over row\n", false, "1: train NAME PER_SECOND under NAME"},
        {"loudness e -20\nturn a.abc e 1\ntrain turn 25 under row\n", false,
         "the train of turn names no sound row"},
        {"loudness e -20\nsmall-speaker 250 6 f\nturn a.abc e 1\n", false,
         "small-speaker names no group f"},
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

TEST(HighPassed, GivesWhatASmallSpeakerGivesOfLowAndHighTones) {
    struct Case {
        double hz;
        double kept;  // of an amplitude of 0.5
    };
    // A fourth-order Butterworth at 250 Hz: 3 dB down there, 24 dB an octave below.
    const Case cases[] = {{4000, 0.5}, {1000, 0.498}, {250, 0.5 / std::sqrt(2.0)}, {62.5, 0.002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        EXPECT_NEAR(AmplitudeAt(HighPassed(Tone(1, 0.5, c.hz), 250), c.hz), c.kept, 0.002);
    }
}

TEST(Measures, TheLoudestMomentOfATrainAndTheRangeOfAPiece) {
    // A 40 ms tick restarted 25 times a second is a steady tone: ten ticks in every 400 ms
    // are 10 dB louder than the one a lone tick counts as.
    const RenderedSound tick = Tone(0.04, 0.5, 1000);
    const RenderedSound train = Repeated(tick, 25, 2);
    EXPECT_NEAR(train.Seconds(), 2, 0.001);
    EXPECT_EQ(train.samples[2 * 1764], tick.samples[0]) << "restarted at 1/25 s";
    EXPECT_NEAR(LoudestMomentary(train), Measure(tick).integrated + 10, 0.2);
    // Ten seconds of a tone, then ten seconds 6 dB down: the range is about 6 LU.
    RenderedSound twoLevels = Tone(10, 0.4, 500);
    const RenderedSound quiet = Tone(10, 0.2, 500);
    twoLevels.samples.insert(twoLevels.samples.end(), quiet.samples.begin(), quiet.samples.end());
    EXPECT_NEAR(LoudnessRange(twoLevels), 6, 0.7);
    EXPECT_NEAR(LoudnessRange(Tone(10, 0.4, 500)), 0, 0.2);
}

// A MIDI file as abc2midi writes one: format 1, a tempo track, running status, note-ons of
// velocity 0 for note-offs.
std::vector<std::uint8_t> SmallMidiFile() {
    const std::vector<std::uint8_t> tempo = {
        0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,        // 500,000 us a beat: 120 a minute
        0x81, 0x70, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // after 240 ticks: 60 a minute
        0x00, 0xFF, 0x2F, 0x00};
    const std::vector<std::uint8_t> notes = {
        0x00, 0xC0, 0x0B,        // vibraphone
        0x00, 0x90, 0x3C, 0x50,  // C and E struck together, velocity 80
        0x00, 0x40, 0x50,        // (running status)
        0x81, 0x70, 0x3C, 0x00,  // 240 ticks on, C off
        0x00, 0x80, 0x40, 0x00,  // E off
        0x00, 0x90, 0x3C, 0x64,  // C again
        0x81, 0x70, 0x3C, 0x00,  // 240 ticks on (a second at 60 a minute), off
        0x00, 0xFF, 0x2F, 0x00};
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 240};
    for (const auto* track : {&tempo, &notes}) {
        const auto size = static_cast<std::uint32_t>(track->size());
        file.insert(file.end(), {'M', 'T', 'r', 'k', 0, 0, static_cast<std::uint8_t>(size >> 8),
                                 static_cast<std::uint8_t>(size)});
        file.insert(file.end(), track->begin(), track->end());
    }
    return file;
}

TEST(ReadMidi, ReadsTheEventsInTheOrderTheySoundWithTheirTimes) {
    std::vector<MidiEvent> events;
    ASSERT_EQ(ReadMidi(SmallMidiFile(), events), std::nullopt);
    struct Expected {
        double seconds;
        MidiKind kind;
        int data1, data2;
    };
    const Expected expected[] = {
        {0, MidiKind::Program, 11, 0},   {0, MidiKind::NoteOn, 60, 80},
        {0, MidiKind::NoteOn, 64, 80},   {0.5, MidiKind::NoteOff, 60, 0},
        {0.5, MidiKind::NoteOff, 64, 0}, {0.5, MidiKind::NoteOn, 60, 100},
        {1.5, MidiKind::NoteOff, 60, 0},
    };
    ASSERT_EQ(events.size(), std::size(expected));
    for (std::size_t k = 0; k < events.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_DOUBLE_EQ(events[k].seconds, expected[k].seconds);
        EXPECT_EQ(events[k].kind, expected[k].kind);
        EXPECT_EQ(events[k].data1, expected[k].data1);
        EXPECT_EQ(events[k].data2, expected[k].data2);
        EXPECT_EQ(events[k].track, 1);
    }

    // Cut short anywhere, or not a MIDI file, it fails with a reason.
    const std::vector<std::uint8_t> file = SmallMidiFile();
    for (const std::size_t size : {std::size_t{3}, std::size_t{20}, file.size() - 5}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(
            ReadMidi({file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)}, events));
    }
    std::vector<std::uint8_t> riff = file;
    riff[0] = 'R';
    EXPECT_EQ(ReadMidi(riff, events), "not a standard MIDI file");
}

TEST(Humanise, ChordsMoveTogetherNotesKeepTheirLengthAndEveryBuildIsTheSame) {
    // Eight bars of four-note chords, each note struck again at once after it ends, from a
    // millisecond in, as abc2midi starts a piece.
    std::vector<MidiEvent> written;
    for (int beat = 0; beat < 32; ++beat) {
        for (const int key : {60, 64, 67, 72}) {
            const auto tick = static_cast<std::uint32_t>(1 + 480 * beat);
            const auto at = [](std::uint32_t t) { return 0.001 + (t - 1) / 960.0; };
            written.push_back({at(tick), 0, tick, MidiKind::NoteOn, 0, key, 90});
            written.push_back({at(tick + 480), 0, tick + 480, MidiKind::NoteOff, 0, key, 0});
        }
    }
    // The instrument, set as the first chord is struck, and the loudness halfway.
    written.push_back({0.001, 0, 1, MidiKind::Program, 0, 11, 0});
    written.push_back({8.001, 0, 1 + 480 * 16, MidiKind::Control, 0, 7, 100});
    std::stable_sort(written.begin(), written.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.seconds < b.seconds || (a.seconds == b.seconds && a.kind < b.kind);
    });
    const Feel feel{10, 0.004};
    std::vector<MidiEvent> played = written;
    Humanise(played, feel);
    std::vector<MidiEvent> again = written;
    Humanise(again, feel);
    ASSERT_EQ(played.size(), written.size());
    std::map<std::pair<std::uint32_t, int>, const MidiEvent*> onsets;  // by tick and key
    std::set<int> velocities;
    for (std::size_t k = 0; k < played.size(); ++k) {
        EXPECT_EQ(played[k].seconds, again[k].seconds);
        EXPECT_EQ(played[k].data2, again[k].data2);
        if (k > 0) {
            EXPECT_LE(played[k - 1].seconds, played[k].seconds) << "in the order they sound";
        }
        if (played[k].kind != MidiKind::NoteOn) continue;
        const double written_at = 0.001 + (played[k].tick - 1) / 960.0;
        EXPECT_GE(played[k].seconds, written_at < 8 ? 0.001 : 8.001)
            << "after the settings before it";
        EXPECT_LE(std::abs(played[k].seconds - written_at), 0.004 + 1e-9);
        EXPECT_LE(std::abs(played[k].data2 - 90), 10);
        velocities.insert(played[k].data2);
        onsets[{played[k].tick, played[k].data1}] = &played[k];
    }
    EXPECT_GT(velocities.size(), 8u) << "varied";
    for (int beat = 0; beat < 32; ++beat) {
        const auto tick = static_cast<std::uint32_t>(1 + 480 * beat);
        const MidiEvent& low = *onsets.at({tick, 60});
        const MidiEvent& high = *onsets.at({tick, 72});
        EXPECT_LE(std::abs(low.seconds - high.seconds), 0.0013) << "a chord stays together";
        EXPECT_LE(std::abs(low.data2 - high.data2), 5);
    }
    // Each key sounds for as long as written, give or take its neighbour's move, and never
    // past its next stroke.
    std::map<int, double> struck;
    for (const MidiEvent& event : played) {
        if (event.kind == MidiKind::NoteOn) {
            struck[event.data1] = event.seconds;
        } else if (event.kind == MidiKind::NoteOff) {
            EXPECT_NEAR(event.seconds - struck.at(event.data1), 0.5, 0.0081);
        }
    }
}

// The same score gives the same sound, sample for sample, on any run: the library the build
// makes is the same from the same sources.
TEST(RenderScore, PlaysAScoreTheSameEveryTime) {
    const std::filesystem::path midi = std::filesystem::temp_directory_path() /
                                       ("plimbo-score-" + std::to_string(getpid()) + ".mid");
    {
        const std::vector<std::uint8_t> bytes = SmallMidiFile();
        std::ofstream out(midi, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    RenderedSound first;
    RenderedSound second;
    ASSERT_EQ(RenderScore(midi.string(), PLIMBO_TEST_SOUNDFONT, {10, 0.004}, first), std::nullopt);
    ASSERT_EQ(RenderScore(midi.string(), PLIMBO_TEST_SOUNDFONT, {10, 0.004}, second), std::nullopt);
    std::filesystem::remove(midi);
    EXPECT_EQ(first.channels, 2);
    EXPECT_GT(first.Seconds(), 1.5) << "the piece and the ring of its last note";
    EXPECT_GT(Measure(first).integrated, -60) << "it sounds";
    EXPECT_EQ(first.samples, second.samples);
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

// A sound cut to its length rings out: over its last half, at most 0.3 s, its level falls
// evenly in decibels, 40 dB in all, as a damped bar's does, not in a fade's last plunge.
TEST(FitLength, DampsTheRingEvenlyInDecibels) {
    struct Case {
        double rendered, longest, at, db;
    };
    for (const Case c :
         {Case{2.0, 1.0, 0.65, 0}, Case{2.0, 1.0, 0.775, -10}, Case{2.0, 1.0, 0.85, -20},
          Case{2.0, 1.0, 0.925, -30}, Case{0.4, 0.1, 0.0625, -10}, Case{0.4, 0.1, 0.075, -20}}) {
        RenderedSound sound = Tone(c.rendered, 0.5, 4410);
        FitLength(sound, c.longest);
        float peak = 0;  // over 1 ms around the moment, in the left channel
        for (auto k = static_cast<std::size_t>((c.at - 0.0005) * kSoundRate);
             k < static_cast<std::size_t>((c.at + 0.0005) * kSoundRate); ++k)
            peak = std::max(peak, std::abs(sound.samples[2 * k]));
        EXPECT_NEAR(20 * std::log10(peak / 0.5), c.db, 1.0)
            << c.at << " s into a sound cut to " << c.longest << " s";
        EXPECT_EQ(sound.samples.back(), 0.0f);
    }
}

}  // namespace
}  // namespace plimbo::mksdl
