// Long sounds streamed from the library file: heard exactly as when held whole, whatever the
// cues; silent, never wrong, when the feeder falls behind or the file changes under them.
#include "mix/sound_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mix/mixer.h"
#include "scores/temp_folder.h"
#include "sound/sound_library.h"
#include "support/sound_files.h"

namespace plimbo::mix {
namespace {

using testing::AfterTheChangeClockTicks;
using testing::Bytes;
using testing::Library;
using testing::Noise;
using testing::PutBackDates;
using testing::TFormat;
using testing::Write;

// The formats the mixer plays as they stand, mono and stereo, twice, 1.3 s each: the head is a
// quarter of a second, and the ring behind it, half a second, goes round more than once.
const TFormat kFormats[] = {{1, 16, 44100}, {2, 16, 44100}, {1, 16, 44100}, {2, 16, 44100}};

// The same library twice: read from its file (the long sounds streamed) and from its bytes
// (every sound whole), each in a mixer of its own.
class Streamed : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::pair<TFormat, Bytes>> sounds;
        for (unsigned k = 0; k < 4; ++k)
            sounds.emplace_back(kFormats[k], Noise(kFormats[k], 1.3, k));
        bytes = Library(sounds);
        Write(path, bytes);
        ASSERT_EQ(fromFile.LoadFromFile(path.string()), std::nullopt);
        ASSERT_EQ(fromBytes.LoadFromBytes(bytes), std::nullopt);
        std::vector<Voice> streamedVoices;
        std::vector<Voice> wholeVoices;
        for (std::size_t k = 0; k < 4; ++k) {
            streamedVoices.push_back(RecordVoice(fromFile.Sounds()[k], &signals[k]));
            ASSERT_TRUE(streamedVoices.back().stream) << "sound " << k;
            wholeVoices.push_back(RecordVoice(fromBytes.Sounds()[k]));
        }
        streamed.SetVoices(std::move(streamedVoices));
        whole.SetVoices(std::move(wholeVoices));
    }

    // What the feeder thread does when raised, here on the test's own thread: so the mix and
    // the cues must raise it in time. Each sound has a signal of its own, so that one sound's
    // raise does not feed another.
    void Feed() {
        for (std::size_t k = 0; k < 4; ++k) {
            if (signals[k].TryAwait()) streamed.Voices()[k].stream->Feed();
        }
    }
    template <class Cue>
    void Both(Cue cue) {
        cue(streamed);
        cue(whole);
    }
    // Mixes `frames` in both; true when they made the same samples.
    ::testing::AssertionResult MixAlike(std::size_t frames) {
        std::vector<std::int16_t> a(frames * kMixChannels, -1);
        std::vector<std::int16_t> b(frames * kMixChannels, -2);
        streamed.Mix(a.data(), frames);
        whole.Mix(b.data(), frames);
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k] != b[k]) {
                return ::testing::AssertionFailure() << "sample " << k << " of " << a.size() << ": "
                                                     << a[k] << " streamed, " << b[k] << " whole";
            }
        }
        return ::testing::AssertionSuccess();
    }

    testing::TempFolder folder;
    const std::filesystem::path path = folder / "plimbo.sdl";
    Bytes bytes;
    TDGCSoundLib fromFile;
    TDGCSoundLib fromBytes;
    FeedSignal signals[4];
    Mixer streamed;
    Mixer whole;
};

TEST_F(Streamed, PlaysSampleForSampleAsWholeWhateverTheCues) {
    struct Step {
        const char* what;
        void (Mixer::*cue)(int);  // null: mix only
        int sound;
        std::size_t frames;  // mixed after the cue, in blocks of the device's size and others
    };
    const Step steps[] = {
        {"all four start", &Mixer::Play, 0, 0},
        {"", &Mixer::Play, 1, 0},
        {"", &Mixer::Play, 2, 0},
        {"", &Mixer::Play, 3, 30000},
        {"stopped in the ring", &Mixer::Stop, 1, 3000},
        {"played on from there", &Mixer::Play, 1, 9000},
        {"restarted from the ring", &Mixer::Restart, 3, 2000},
        {"restarted within its head", &Mixer::Restart, 3, 7000},
        {"stopped within its head", &Mixer::Stop, 0, 100},
        {"played on from its head", &Mixer::Play, 0, 60000},
        {"played again after its end", &Mixer::Play, 2, 20000},
        {"to the end of all", nullptr, 0, 60000},
    };
    const std::size_t blocks[] = {1024, 1, 333, 1024, 5000, 17};
    std::size_t block = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.cue != nullptr) Both([&](Mixer& m) { (m.*step.cue)(step.sound); });
        for (std::size_t done = 0; done < step.frames;) {
            const std::size_t n = std::min(step.frames - done, blocks[block++ % std::size(blocks)]);
            Feed();
            ASSERT_TRUE(MixAlike(n)) << "after " << done << " frames";
            done += n;
        }
    }
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_FALSE(streamed.Voices()[k].playing) << "sound " << k << " played to its end";
}

TEST_F(Streamed, WithoutTheFeederTheRestIsSilentAndTheSoundStillEndsInTime) {
    Both([](Mixer& m) { m.Play(1); });  // stereo at 44,100 Hz: a head of 11,025 frames
    ASSERT_TRUE(MixAlike(11025)) << "the head, from memory";
    std::vector<std::int16_t> out(4000 * kMixChannels, -1);
    streamed.Mix(out.data(), 4000);
    // After the end of the head, which the limiter's look-ahead still held.
    const auto late = static_cast<std::ptrdiff_t>(Limiter::kDelayFrames * kMixChannels);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin() + late, out.end()),
              std::vector<std::int16_t>(out.size() - late, 0))
        << "nothing read yet";
    // Late, the feeder goes on from where the mix has got to (once the silence has left the
    // look-ahead).
    whole.Mix(out.data(), 4000);
    Feed();
    streamed.Mix(out.data(), Limiter::kDelayFrames);
    whole.Mix(out.data(), Limiter::kDelayFrames);
    for (int block = 0; block < 20; ++block) {
        Feed();
        ASSERT_TRUE(MixAlike(1024)) << "block " << block;
    }
    // Left unfed to the end, it ends on time, silent after what the ring held.
    std::vector<std::int16_t> rest(kMixRate * kMixChannels);
    streamed.Mix(rest.data(), kMixRate);
    EXPECT_FALSE(streamed.Voices()[1].playing);
    EXPECT_EQ(streamed.Voices()[1].position, streamed.Voices()[1].Frames());
}

struct stat StatusOf(const std::filesystem::path& p) {
    struct stat status {};
    EXPECT_EQ(::stat(p.c_str(), &status), 0);
    return status;
}

// Full-scale noise over every byte after the library's first 100, the size kept.
void WriteNoiseInPlace(const std::filesystem::path& p) {
    const int fd = ::open(p.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const Bytes loud(std::filesystem::file_size(p) - 100, 0x7F);
    ASSERT_EQ(::pwrite(fd, loud.data(), loud.size(), 100), static_cast<ssize_t>(loud.size()));
    ::close(fd);
}

// Another library of the same size, every sound of it full-scale noise.
Bytes LoudLibraryLike(const std::filesystem::path& p) {
    Bytes loud(std::filesystem::file_size(p), 0x7F);
    std::copy_n("SL10", 4, loud.begin());
    return loud;
}

// The library holds the file open: a new file at its path (an update, which renames it into
// place) changes nothing, whatever the new file is.
struct Replacement {
    const char* what;
    void (*make)(const std::filesystem::path& at, const std::filesystem::path& library);
    friend void PrintTo(const Replacement& replacement, std::ostream* out) {
        *out << replacement.what;
    }
};

class ReplacedAtItsPath : public Streamed, public ::testing::WithParamInterface<Replacement> {};

TEST_P(ReplacedAtItsPath, PlaysOn) {
    Both([](Mixer& m) { m.Play(0); });
    Feed();
    ASSERT_TRUE(MixAlike(2000));
    // Unlinked later than it was written: so its change time moves.
    AfterTheChangeClockTicks(path);
    const std::filesystem::path other = folder / "new.sdl";
    GetParam().make(other, path);
    std::filesystem::rename(other, path);
    for (int block = 0; block < 50; ++block) {
        Feed();
        ASSERT_TRUE(MixAlike(1024)) << "the first file's samples, block " << block;
    }
}

INSTANTIATE_TEST_SUITE_P(
    NewLibraryPipeLink, ReplacedAtItsPath,
    ::testing::Values(
        Replacement{"a new library",
                    [](const std::filesystem::path& at, const std::filesystem::path&) {
                        Write(at, Library({{kFormats[0], Noise(kFormats[0], 2, 99)}}));
                    }},
        Replacement{"a named pipe",
                    [](const std::filesystem::path& at, const std::filesystem::path&) {
                        ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0);
                    }},
        Replacement{"a symbolic link to a loud library",
                    [](const std::filesystem::path& at, const std::filesystem::path& library) {
                        const std::filesystem::path loud = library.string() + ".loud";
                        Write(loud, LoudLibraryLike(library));
                        std::filesystem::create_symlink(loud, at);
                    }}),
    [](const ::testing::TestParamInfo<Replacement>& param) {
        std::string name = param.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Changed on disk while the game runs (cut short, written over in place, grown, its dates put
// back after, or only its mode changed), the file is read no more: whatever it now holds, the
// streamed rest plays silence, said once for the file however many sounds stream from it, and
// every sound still ends in time.
struct Change {
    const char* what;
    void (*change)(const std::filesystem::path&);
    friend void PrintTo(const Change& c, std::ostream* out) { *out << c.what; }
};

class ChangedOnDisk : public Streamed, public ::testing::WithParamInterface<Change> {};

TEST_P(ChangedOnDisk, PlaysSilenceFromThere) {
    // Written an hour ago: a change now shows in the modification time, however coarse the
    // file system's clock.
    std::filesystem::last_write_time(
        path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    ASSERT_EQ(fromFile.LoadFromFile(path.string()), std::nullopt);
    std::vector<Voice> voices;
    for (std::size_t k = 0; k < 4; ++k)
        voices.push_back(RecordVoice(fromFile.Sounds()[k], &signals[k]));
    streamed.SetVoices(std::move(voices));
    // Two sounds stream, mono and stereo at 44,100 Hz: heads of 11,025 frames.
    Both([](Mixer& m) {
        m.Play(0);
        m.Play(1);
    });
    ASSERT_TRUE(MixAlike(2000)) << "before the change";
    // A change that shows only in the change time must come after the file's last one.
    AfterTheChangeClockTicks(path);
    GetParam().change(path);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(MixAlike(11025 - 2000)) << "the heads, from memory";
    std::vector<std::int16_t> out(1024 * kMixChannels);
    // The heads' last frames still leave the limiter's look-ahead first.
    auto late = static_cast<std::ptrdiff_t>(Limiter::kDelayFrames * kMixChannels);
    while (streamed.Voices()[0].playing || streamed.Voices()[1].playing) {
        Feed();
        streamed.Mix(out.data(), 1024);
        ASSERT_EQ(std::vector<std::int16_t>(out.begin() + late, out.end()),
                  std::vector<std::int16_t>(out.size() - late, 0));
        late = 0;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Plimbo: reading the sound library: the file has changed since the game read it; "
              "silence from there\n");
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(streamed.Voices()[k].position, streamed.Voices()[k].Frames());
}

INSTANTIATE_TEST_SUITE_P(
    CutWrittenOverGrownDatedModed, ChangedOnDisk,
    ::testing::Values(
        Change{"cut short",
               [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 5000); }},
        Change{"written over in place", WriteNoiseInPlace},
        Change{"grown",
               [](const std::filesystem::path& p) {
                   std::ofstream(p, std::ios::binary | std::ios::app) << "more";
               }},
        Change{"written over in place and its dates put back",
               [](const std::filesystem::path& p) {
                   const struct stat before = StatusOf(p);
                   WriteNoiseInPlace(p);
                   PutBackDates(p, before);
               }},
        Change{"copied over with its dates kept",
               [](const std::filesystem::path& p) {
                   // What `cp --preserve=timestamps` does to a file that is there.
                   const struct stat before = StatusOf(p);
                   const Bytes loud = LoudLibraryLike(p);
                   Write(p, loud);
                   PutBackDates(p, before);
               }},
        Change{"cut short and grown again with its dates put back",
               [](const std::filesystem::path& p) {
                   const struct stat before = StatusOf(p);
                   const Bytes loud = LoudLibraryLike(p);
                   std::filesystem::resize_file(p, 100);
                   std::ofstream(p, std::ios::binary | std::ios::app)
                       .write(reinterpret_cast<const char*>(loud.data() + 100),
                              static_cast<std::streamsize>(loud.size() - 100));
                   PutBackDates(p, before);
               }},
        Change{"written through a mapping and its dates put back",
               [](const std::filesystem::path& p) {
                   const struct stat before = StatusOf(p);
                   const int fd = ::open(p.c_str(), O_RDWR);
                   ASSERT_GE(fd, 0);
                   const auto size = static_cast<std::size_t>(before.st_size);
                   void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
                   ASSERT_NE(map, MAP_FAILED);
                   std::memset(static_cast<std::uint8_t*>(map) + 100, 0x7F, size - 100);
                   ASSERT_EQ(::msync(map, size, MS_SYNC), 0);
                   ::munmap(map, size);
                   ::close(fd);
                   PutBackDates(p, before);
               }},
        Change{"made unreadable",
               [](const std::filesystem::path& p) {
                   std::filesystem::permissions(p, std::filesystem::perms::none);
               }}),
    [](const ::testing::TestParamInfo<Change>& param) {
        std::string name = param.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The feeder is raised once half the ring is free, and not a byte before.
TEST(SoundStream, RaisesTheFeederOnceHalfTheRingIsFree) {
    testing::TempFolder folder;
    Write(folder / "rest", Bytes(10000, 7));
    TSoundExtent rest;
    rest.File = std::make_shared<const TSoundFile>(::open((folder / "rest").c_str(), O_RDONLY));
    rest.Size = 10000;
    FeedSignal signal;
    SoundStream stream(rest, 1000, &signal);
    stream.Want();
    EXPECT_TRUE(signal.TryAwait()) << "an empty ring";
    stream.Feed();  // full: 1000 bytes ahead
    Bytes out(1000);
    stream.Take(0, 1000, out.data());
    stream.Release(499);  // 501 ahead
    EXPECT_FALSE(signal.TryAwait());
    stream.Release(500);  // 500 ahead: half the ring free
    EXPECT_TRUE(signal.TryAwait());
}

// A read that fails gives silence too, with the system's reason.
TEST(SoundStream, AReadErrorIsSilenceWithItsReason) {
    testing::TempFolder folder;
    TSoundExtent rest;
    // Reading a folder's descriptor fails with EISDIR.
    rest.File = std::make_shared<const TSoundFile>(::open(folder.Path.c_str(), O_RDONLY));
    rest.Size = 1000;
    SoundStream stream(rest, 600, nullptr);
    stream.Want();
    ::testing::internal::CaptureStderr();
    stream.Feed();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Plimbo: reading the sound library: Is a directory; silence from there\n");
    Bytes out(600, 0xAA);
    EXPECT_EQ(stream.Take(0, 600, out.data()), 600u) << "read, as silence";
    EXPECT_EQ(out, Bytes(600, 0));
}

// The feeder on its own thread against a mix that takes, releases and rewinds as fast as it
// can: whatever the mix is given is the file's own bytes at their place, never another
// generation's or a half-written ring's.
TEST(SoundStream, TheFeederThreadNeverHandsOutWrongBytes) {
    testing::TempFolder folder;
    Bytes file(300000);
    for (std::size_t k = 0; k < file.size(); ++k)
        file[k] = static_cast<std::uint8_t>(k * 7 + k / 251);
    Write(folder / "rest", file);
    TSoundExtent rest;
    rest.File = std::make_shared<const TSoundFile>(::open((folder / "rest").c_str(), O_RDONLY));
    rest.Offset = 1000;
    rest.Size = file.size() - 1000;

    FeedSignal signal;
    auto stream = std::make_shared<SoundStream>(rest, 8192, &signal);
    std::size_t given = 0;
    {
        SoundFeeder feeder({stream}, signal);
        std::mt19937 random(7);
        std::size_t at = 0;
        stream->Want();
        Bytes out(2048);
        // Until the ring has gone round the whole rest twice, however busy the machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int round = 0; given < 2 * rest.Size; ++round) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the feeder fell silent";
            const std::size_t n = std::min<std::size_t>(random() % 2048 + 1, rest.Size - at);
            const std::size_t have = stream->Take(at, n, out.data());
            for (std::size_t k = 0; k < have; ++k) {
                ASSERT_EQ(out[k], file[1000 + at + k]) << "byte " << at + k << ", round " << round;
            }
            given += have;
            // Goes on only with what it was given, as a mix that finds the ring empty would not:
            // that way every round tests more of the ring.
            at += have;
            stream->Release(at);
            if (at >= rest.Size || random() % 500 == 0) {
                stream->Rewind();
                at = 0;
            }
        }
    }
}

}  // namespace
}  // namespace plimbo::mix
