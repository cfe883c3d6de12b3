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

}  // namespace
}  // namespace plimbo::mix
