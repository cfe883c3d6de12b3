// The cues' back-end: a library checked before anything is converted, sounds of other formats
// converted on a thread of their own and played once they land, and a game without a device
// silent.
#include "mix/mixed_sounds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "support/sound_records.h"

namespace plimbo::mix {
namespace {

using testing::Flat16;
using testing::Sound;

// A converter that refuses every library whose first sound is `refused` bytes long, and makes
// each other sound a second of one loud value.
struct Counting {
    std::size_t refused = 0;
    std::atomic<int> converted{0};

    Converter Make() {
        return {[this](const std::vector<TSoundRecord>& sounds) {
                    return !sounds.empty() && sounds[0].Data.size() == refused
                               ? std::string("sound 0: refused")
                               : std::string();
                },
                [this](const TSoundRecord&, std::string&) {
                    ++converted;
                    return std::optional(std::vector<std::int16_t>(2 * kMixRate, 12000));
                }};
    }
};

// The loudest sample of the next buffer.
int Loudest(MixedSounds& sounds) {
    std::vector<std::int16_t> out(2 * 1024);
    sounds.Fill(out.data(), 1024);
    int most = 0;
    for (const std::int16_t v : out)
        most = std::max(most, std::abs(int{v}));
    return most;
}

const TSoundRecord kEightBit = Sound(1, 8, 11025, std::vector<std::uint8_t>(11025, 200));

TEST(MixedSounds, ARefusedLibraryIsRefusedBeforeAnythingIsConverted) {
    Counting converter{.refused = 11025};
    MixedSounds sounds(converter.Make());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(sounds.Prepare({kEightBit, kEightBit}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Plimbo: sound 0: refused\n");
    EXPECT_EQ(converter.converted, 0);
}

TEST(MixedSounds, ASoundOfAnotherFormatPlaysOnceConvertedAndACueBeforeThenTakesEffect) {
    Counting converter;
    MixedSounds sounds(converter.Make());
    ASSERT_TRUE(sounds.Prepare({Flat16(100, 0), kEightBit}));
    EXPECT_TRUE(sounds.Play(1));  // perhaps before it is converted
    bool heard = false;
    for (int k = 0; k < 10000 && !heard; ++k) {
        heard = Loudest(sounds) > 1000;
        if (!heard) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(heard);
    EXPECT_EQ(converter.converted, 1) << "only the sound the mix cannot play as it stands";
}

TEST(MixedSounds, WithoutADeviceEveryCueDoesNothingButLibrariesAreStillChecked) {
    Counting converter{.refused = 11025};
    MixedSounds sounds(converter.Make());
    ASSERT_TRUE(sounds.Prepare({Flat16(kMixRate, 20000)}));
    sounds.GoSilent();
    EXPECT_TRUE(sounds.Play(0));
    EXPECT_EQ(Loudest(sounds), 0) << "the sounds were let go";
    EXPECT_TRUE(sounds.Prepare({Flat16(kMixRate, 20000), Flat16(10, 0)}));
    EXPECT_TRUE(sounds.Play(0));
    EXPECT_EQ(Loudest(sounds), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(sounds.Prepare({kEightBit}));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(converter.converted, 0);
}

// Keys pressed 25 ms apart, as a held key repeats 40 times a second, with the device asking for
// buffers of 10 ms a little late by a different amount each time: each cue is heard 25 ms after
// the one before, to a frame when the device is on time, and never further off than the
// device's own lateness. Carried out at each buffer's start, they would be 20 or 30 ms apart.
TEST(MixedSounds, CuesAreHeardAsFarApartAsTheyWereGiven) {
    constexpr std::int64_t kMs = 1'000'000;
    constexpr std::size_t kFrames = 441;  // 10 ms
    constexpr std::int64_t kKeyGap = 25 * kMs;
    struct Case {
        std::int64_t lateness;  // the device asks up to this long after each buffer is due
        int spread;             // frames by which the gaps may differ from the keys'
    };
    for (const Case c : {Case{0, 1}, Case{kMs, 45}, Case{3 * kMs, 133}}) {
        std::int64_t now = 0;
        Counting converter;
        MixedSounds sounds(converter.Make(), [&] { return now; });
        ASSERT_TRUE(sounds.Prepare({Flat16(20, 20000)}));  // a click
        std::vector<std::int16_t> heard;
        std::vector<std::int16_t> out(kFrames * kMixChannels);
        std::int64_t nextKey = 3 * kMs + 123'456;
        for (int k = 0; k < 60; ++k) {
            const std::int64_t due = k * 10 * kMs;
            // Late by a different amount each time, up to the case's lateness.
            const std::int64_t asked = due + c.lateness * ((k * 7) % 5) / 4;
            for (; nextKey < asked; nextKey += kKeyGap) {
                now = nextKey;
                sounds.Restart(0);
            }
            now = asked;
            sounds.Fill(out.data(), kFrames);
            heard.insert(heard.end(), out.begin(), out.end());
        }
        std::vector<long> onsets;
        for (std::size_t f = 1; f < heard.size() / 2; ++f)
            if (heard[2 * f] != 0 && heard[2 * f - 2] == 0) onsets.push_back(static_cast<long>(f));
        ASSERT_GE(onsets.size(), 20u) << "lateness " << c.lateness;
        for (std::size_t k = 1; k < onsets.size(); ++k) {
            // 25 ms is 1102.5 frames.
            EXPECT_NEAR(static_cast<double>(onsets[k] - onsets[k - 1]), 1102.5, c.spread + 0.5)
                << "lateness " << c.lateness << ", key " << k;
        }
    }
}

TEST(MixedSounds, InABurstOfBuffersACueIsHeardABuffersTimeAfterItWasGiven) {
    std::int64_t now = 0;
    Counting converter;
    MixedSounds sounds(converter.Make(), [&] { return now; });
    ASSERT_TRUE(sounds.Prepare({Flat16(4000, 20000)}));
    std::vector<std::int16_t> out(441 * kMixChannels);
    sounds.Fill(out.data(), 441);
    // Two buffers of 10 ms asked for at once, at 10 ms, a cue given between them: the second
    // starts where the first ends, drawn a sixteenth of the way back to the moment it is asked
    // for (19.375 ms), and the cue is heard 10 ms after it was given, 0.625 ms (27.6 frames)
    // into it.
    now = 10'000'000;
    sounds.Fill(out.data(), 441);
    sounds.Play(0);
    sounds.Fill(out.data(), 441);
    std::size_t first = 0;
    while (first < out.size() && out[first] == 0)
        ++first;
    EXPECT_EQ(first / 2, 27 + Limiter::kDelayFrames);
}

}  // namespace
}  // namespace plimbo::mix
