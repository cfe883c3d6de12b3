// The limiter at the end of the mix: the true peak under its ceiling however many sounds
// overlap, and a sound under the threshold as it was recorded.
#include "mix/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mix/mixer.h"
#include "support/true_peak.h"

namespace plimbo::mix {
namespace {

// The mix comes out this many frames after it went in, the limiter's look-ahead.
constexpr std::size_t kLate = Limiter::kDelayFrames;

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

// Full scale's level in dB, in 16-bit steps.
double Level(double decibels) {
    return 32768 * std::pow(10.0, decibels / 20);
}

// A sine whose crests lie on its samples, just under and just over the threshold of -1.1 dBTP
// (the ceiling of -1.0 lies 1.2% higher): the first leaves as it came, the second comes out at
// the target of -1.3 dBTP.
TEST(Limiter, ActsOnPeaksJustOverTheThresholdAndNotOnThoseJustUnder) {
    struct Case {
        double level;
        bool limited;
    };
    const Case cases[] = {
        {Level(-1.1) - 20, false},
        {Level(-1.1) + 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // 98 Hz: 450 frames a period, a crest every 225.
        const std::vector<std::int16_t> sound = Sine(20000, kMixRate / 450.0, c.level, 0);
        const std::vector<std::int16_t> out = MixedTogether({Ready(sound)}, 20000 + kLate);
        const std::vector<std::int16_t> heard(out.begin() + kLate * kMixChannels, out.end());
        if (!c.limited) {
            EXPECT_EQ(heard, sound);
            continue;
        }
        // Once the gain has settled: the last crests.
        const auto loudest = *std::max_element(heard.end() - 2 * 4500, heard.end());
        EXPECT_NEAR(loudest, Level(-1.3), 30);
    }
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

}  // namespace
}  // namespace plimbo::mix
