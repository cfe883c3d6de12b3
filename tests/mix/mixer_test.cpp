// The voices' gains, their cues' positions, and the mix itself.
#include "mix/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/sound_records.h"

namespace plimbo::mix {
namespace {

using testing::Flat16;
using testing::Sound;

// The mix comes out this many frames after it went in, the limiter's look-ahead.
constexpr std::size_t kLate = Limiter::kDelayFrames;

// The voice the game makes for a sound at the mixing rate: its record played as it stands.
Voice VoiceOf(const TSoundRecord& sound) {
    EXPECT_TRUE(PlaysAsItStands(sound.Format));
    return RecordVoice(sound);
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

TEST(RecordVoice, PlaysSixteenBitSoundsAtTheMixingRateAsTheyStand) {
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

TEST(PendingVoice, PanLowersOnlyTheFarSide) {
    struct Case {
        std::int32_t pan, volume;
        float left, right;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},     {-2000, 0, 1.0f, 0.1f},      {2000, 0, 0.1f, 1.0f},
        {10000, 0, 0.0f, 1.0f}, {-10000, -2000, 0.1f, 0.0f}, {0, -10000, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const Voice voice = PendingVoice(Flat16(4, 1000, c.pan, c.volume));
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

TEST_F(MixerTest, StopKeepsThePositionAndPlayGoesOnFromIt) {
    mixer.Play(0);
    Mix(30);
    mixer.Stop(0);
    Mix(kLate + Mixer::kFadeFrames);  // what was mixed before the stop comes out, and its fade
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

// The left side of interleaved frames.
std::vector<int> LeftOf(const std::vector<std::int16_t>& out) {
    std::vector<int> left;
    for (std::size_t k = 0; k < out.size(); k += kMixChannels)
        left.push_back(out[k]);
    return left;
}

// The largest change from one frame to the next.
int LargestStep(const std::vector<int>& side) {
    int most = 0;
    for (std::size_t k = 1; k < side.size(); ++k)
        most = std::max(most, std::abs(side[k] - side[k - 1]));
    return most;
}

TEST(MixerFades, AStopOrARewindMidSoundFadesOutInsteadOfCutting) {
    constexpr std::size_t kAt = 500;  // the cue's frame
    constexpr std::size_t kFade = Mixer::kFadeFrames;
    // A steady loud sound, stopped or rewound mid-way; without a fade each is a step of 10000.
    for (const TimedCue::Kind kind : {TimedCue::Kind::kStop, TimedCue::Kind::kRestart}) {
        Mixer mixer;
        mixer.SetVoices({VoiceOf(Flat16(4000, 10000))});
        mixer.Play(0);
        std::vector<std::int16_t> out((kLate + 2000) * kMixChannels);
        const TimedCue cue{kAt, kind, 0};
        mixer.Mix(out.data(), kLate + 2000, {&cue, 1});
        const std::vector<int> left = LeftOf(out);
        const std::vector<int> after(left.begin() + kLate + kAt, left.end());
        // The raised cosine's steepest step: pi / 2 of the level over the fade.
        EXPECT_LE(LargestStep(after), 10000 * 2 / kFade);
        if (kind == TimedCue::Kind::kStop) {
            EXPECT_GE(after.front(), 9990) << "the fade starts at the cue";
            EXPECT_LT(after[kFade - 2], 10);
            EXPECT_EQ(*std::max_element(after.begin() + kFade, after.end()), 0)
                << "silent after the fade";
            EXPECT_EQ(mixer.Voices()[0].position, kAt) << "the position stays at the cue";
        } else {
            // The tail fades over the sound started again (whose own start is a step here):
            // from twice the level to once.
            EXPECT_GE(after.front(), 19990);
            EXPECT_EQ(after[kFade], 10000);
            EXPECT_EQ(mixer.Voices()[0].position, 2000 + kLate - kAt);
        }
    }
}

TEST(MixerFades, PlayGoesOnWithAFadeInThatMeetsTheStopsFadeOut) {
    // Stopped and played again at the same frame, a steady sound goes on unchanged: the fade
    // out of its tail and the fade in of its voice add up to it, frame for frame.
    Mixer mixer;
    mixer.SetVoices({VoiceOf(Flat16(4000, 10000))});
    mixer.Play(0);
    std::vector<std::int16_t> out((kLate + 1000) * kMixChannels);
    const TimedCue cues[] = {{300, TimedCue::Kind::kStop, 0}, {300, TimedCue::Kind::kPlay, 0}};
    mixer.Mix(out.data(), kLate + 1000, cues);
    const std::vector<int> left = LeftOf(out);
    for (std::size_t k = kLate; k < left.size(); ++k)
        ASSERT_NEAR(left[k], 10000, 1) << "frame " << k - kLate;
    // Played again later, it fades in from silence.
    mixer.Stop(0);
    mixer.Mix(out.data(), kLate + 1000);
    mixer.Play(0);
    mixer.Mix(out.data(), kLate + 1000);
    const std::vector<int> again = LeftOf(out);
    EXPECT_LT(again[kLate], 10);
    EXPECT_LE(LargestStep(again), 10000 * 2 / Mixer::kFadeFrames);
    EXPECT_EQ(again[kLate + Mixer::kFadeFrames], 10000);
}

TEST(MixerDucking, WhileAJingleSoundsTheEffectsGiveWayAndComeBackAfter) {
    // An effect all along, and a jingle from frame 1000 to 5000.
    Mixer mixer;
    std::vector<Voice> voices = {VoiceOf(Flat16(20000, 10000)), VoiceOf(Flat16(4000, 1000))};
    voices[0].ducked = true;
    voices[1].ducks = true;
    mixer.SetVoices(std::move(voices));
    mixer.Play(0);
    std::vector<std::int16_t> out((kLate + 16000) * kMixChannels);
    const TimedCue cue{1000, TimedCue::Kind::kPlay, 1};
    mixer.Mix(out.data(), kLate + 16000, {&cue, 1});
    const std::vector<int> left = LeftOf(out);
    const auto at = [&](std::size_t frame) { return left[kLate + frame]; };
    const int ducked = static_cast<int>(std::lround(10000 * Mixer::kDuckGain));
    EXPECT_EQ(at(999), 10000) << "not lowered before the jingle";
    EXPECT_NEAR(at(1000 + 441), 1000 + ducked, 1) << "lowered within 10 ms";
    EXPECT_NEAR(at(4999), 1000 + ducked, 1) << "and held while it sounds";
    EXPECT_GT(at(5000 + 3000), ducked) << "coming back";
    EXPECT_LT(at(5000 + 3000), 10000);
    EXPECT_EQ(at(5000 + 6615), 10000) << "back within 150 ms";
    EXPECT_LE(LargestStep({left.begin() + kLate + 1001, left.begin() + kLate + 4999}), 20)
        << "smoothly";
}

TEST(MixerDucking, AnEffectStoppedWhileItGivesWayFadesOutFromWhereTheDuckHoldsIt) {
    Mixer mixer;
    std::vector<Voice> voices = {VoiceOf(Flat16(20000, 10000)), VoiceOf(Flat16(8000, 1000))};
    voices[0].ducked = true;
    voices[1].ducks = true;
    mixer.SetVoices(std::move(voices));
    mixer.Play(0);
    std::vector<std::int16_t> out((kLate + 4000) * kMixChannels);
    const TimedCue cues[] = {{0, TimedCue::Kind::kPlay, 1}, {3000, TimedCue::Kind::kStop, 0}};
    mixer.Mix(out.data(), kLate + 4000, cues);
    const std::vector<int> left = LeftOf(out);
    const int ducked = static_cast<int>(std::lround(10000 * Mixer::kDuckGain));
    EXPECT_NEAR(left[kLate + 2999], 1000 + ducked, 1);
    EXPECT_LE(LargestStep({left.begin() + kLate + 2999, left.end()}),
              ducked * 2 / Mixer::kFadeFrames);
    EXPECT_EQ(left[kLate + 3000 + Mixer::kFadeFrames], 1000);
}

TEST(MixerCues, ACueInTheBufferTakesEffectAtItsFrame) {
    for (const std::size_t frame : {0u, 1u, 317u, 999u}) {
        Mixer mixer;
        mixer.SetVoices({VoiceOf(Flat16(4000, 1000))});
        std::vector<std::int16_t> out((kLate + 1000) * kMixChannels);
        const TimedCue cue{frame, TimedCue::Kind::kPlay, 0};
        mixer.Mix(out.data(), kLate + 1000, {&cue, 1});
        const std::vector<int> left = LeftOf(out);
        EXPECT_EQ(std::find(left.begin(), left.end(), 1000) - left.begin(),
                  static_cast<std::ptrdiff_t>(kLate + frame));
    }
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

    // Its samples in the mixing format, as converting them gives them: stereo, both sides alike.
    for (int k = 0; k < 3; ++k)
        mixer.Install(k, std::vector<std::int16_t>(100 * kMixChannels, 500));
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
}  // namespace plimbo::mix
