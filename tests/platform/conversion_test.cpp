// Sounds of other formats converted to the mixing format, and libraries refused before any is.
#include "platform/audio/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mix/mixed_sounds.h"
#include "platform/audio/sdl_audio.h"
#include "scores/temp_folder.h"
#include "support/resident_memory.h"
#include "support/sound_files.h"
#include "support/sound_records.h"
#include "support/true_peak.h"

namespace plimbo::platform {
namespace {

using mix::kMixChannels;
using mix::kMixRate;
using testing::Bytes;
using testing::Flat16;
using testing::Library;
using testing::Noise;
using testing::Sound;
using testing::TFormat;
using testing::Write;

// The mix comes out this many frames after it went in, the limiter's look-ahead.
constexpr std::size_t kLate = mix::Limiter::kDelayFrames;

TEST(ConvertSamples, ConvertsAnyRateAndWidthToStereoAtTheMixingRate) {
    std::string refusal;
    const auto frames = [&refusal](const TSoundRecord& sound) {
        return ConvertSamples(sound, refusal).value().size() / kMixChannels;
    };
    // Half a second of 8-bit mono at 11025 Hz: unsigned samples, 128 is silence.
    const std::vector<std::int16_t> eight =
        ConvertSamples(Sound(1, 8, 11025, std::vector<std::uint8_t>(5512, 255)), refusal).value();
    EXPECT_NEAR(static_cast<double>(eight.size() / kMixChannels), 5512.0 * 4, 8.0);
    EXPECT_GT(eight[eight.size() / 2], 30000);
    EXPECT_EQ(eight[1000], eight[1001]) << "mono goes to both sides";

    EXPECT_EQ(frames(Sound(1, 16, 22050, {})), 0u);
    EXPECT_EQ(frames(Sound(1, 8, 316945, {1, 2, 3, 4})), 0u) << "less than a frame";
}

TEST(ConvertSamples, RefusesFormatsItCannotPlay) {
    TSoundRecord notPcm = Flat16(10, 0);
    notPcm.Format.FormatTag = 2;
    for (const TSoundRecord& sound : {notPcm, Sound(3, 16, kMixRate, {0, 0, 0, 0, 0, 0}),
                                      Sound(1, 24, kMixRate, {0, 0, 0}), Sound(1, 16, 0, {0, 0})}) {
        std::string refusal;
        EXPECT_FALSE(ConvertSamples(sound, refusal));
        EXPECT_NE(refusal, "");
    }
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

TEST(LibraryRefusal, ALibraryThatWouldExpandPastTheBudgetIsRefusedWithOneLineAndNoMemory) {
    const std::size_t before = testing::PeakResidentBytes();
    // Four sounds of 3000 bytes at 1 Hz, as a 12 KB library would hold them.
    const std::vector<TSoundRecord> sounds(4, Sound(1, 8, 1, std::vector<std::uint8_t>(3000, 9)));
    {
        SdlAudio audio;  // with a device or without one, the library is checked alike
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(audio.Sounds().Prepare(sounds));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said,
                  "Plimbo: sound 0: format tag 1, 8-bit mono at 1 Hz: converting it needs 2019 "
                  "MiB, more than the 256 MiB allowed\n");
    }
    EXPECT_LT(testing::PeakResidentBytes(), before + (std::size_t{64} << 20));
}

// The library format's own 8-bit mono sounds at 11,025 Hz, made playable as the game makes
// them (Prepare, and on the converting thread each one converted and installed): a lone quiet
// one plays as converted, twelve loud ones stay under the ceiling.
TEST(ConvertSamples, EightBitSoundsAt11025HzPlayAsConverted) {
    std::vector<std::uint8_t> quiet;
    std::vector<std::uint8_t> loud;
    for (int k = 0; k < 11025; ++k) {
        quiet.push_back(static_cast<std::uint8_t>(128 + 60 * std::sin(0.05 * k)));
        loud.push_back(k % 8 < 4 ? 255 : 0);
    }
    const TSoundRecord quietSound = Sound(1, 8, 11025, quiet);
    std::vector<TSoundRecord> library(13, Sound(1, 8, 11025, loud));
    library[0] = quietSound;
    // The game's converter, on a clock that the buffers keep, 10 ms each: a cue is heard a
    // buffer after it is given.
    std::int64_t now = 0;
    mix::MixedSounds sounds(
        {LibraryRefusal, [](const TSoundRecord& sound,
                            std::string& refusal) { return ConvertSamples(sound, refusal); }},
        [&] { return now; });
    ASSERT_TRUE(sounds.Prepare(library));
    sounds.AwaitConverted();
    constexpr std::size_t kBuffer = 441;
    const auto mixFor = [&](std::size_t frames) {
        std::vector<std::int16_t> heard;
        std::vector<std::int16_t> out(kBuffer * kMixChannels);
        while (heard.size() < frames * kMixChannels) {
            sounds.Fill(out.data(), kBuffer);
            now += 10'000'000;
            heard.insert(heard.end(), out.begin(), out.end());
        }
        heard.resize(frames * kMixChannels);
        return heard;
    };

    std::string refusal;
    const std::vector<std::int16_t> converted = ConvertSamples(quietSound, refusal).value();
    const std::size_t frames = converted.size() / kMixChannels;
    sounds.Play(0);
    const std::vector<std::int16_t> heard = mixFor(kBuffer + kLate + frames);
    EXPECT_EQ(
        std::vector<std::int16_t>(heard.begin() + (kBuffer + kLate) * kMixChannels, heard.end()),
        converted);

    for (int v = 1; v <= 12; ++v)
        sounds.Play(v);
    const std::vector<std::int16_t> out = mixFor(kBuffer + kLate + frames);
    EXPECT_LE(testing::TruePeakDbtp(out, kMixChannels), -1.0);
}

// A sound of another format is converted from all of its samples, those in the file too.
TEST(ConvertSamples, ASoundToConvertIsReadWholeFromItsFile) {
    const TFormat eightBit{1, 8, 11025};
    const Bytes bytes = Library({{eightBit, Noise(eightBit, 1, 3)}});
    testing::TempFolder folder;
    Write(folder / "plimbo.sdl", bytes);
    TDGCSoundLib fromFile;
    TDGCSoundLib fromBytes;
    ASSERT_EQ(fromFile.LoadFromFile((folder / "plimbo.sdl").string()), std::nullopt);
    ASSERT_EQ(fromBytes.LoadFromBytes(bytes), std::nullopt);
    ASSERT_FALSE(fromFile.Sounds()[0].Rest.empty());
    std::string refusal;
    EXPECT_EQ(ConvertSamples(fromFile.Sounds()[0], refusal),
              ConvertSamples(fromBytes.Sounds()[0], refusal));
    EXPECT_GT(ConvertSamples(fromFile.Sounds()[0], refusal)->size(), 40000u);
}

}  // namespace
}  // namespace plimbo::platform
