// A change that lands while the library file is read, after it was looked at: the program
// stands in for pread (the reader's calls reach this one), and writes the file over, its old
// dates put back, between the reader's look and its read. What was read then is thrown away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "scores/temp_folder.h"
#include "sound/sound_library.h"
#include "support/sound_files.h"

namespace {

// The file to write over at the next read of it; none when empty.
std::filesystem::path overwriteAtRead;

}  // namespace

extern "C" ssize_t pread(int fd, void* out, size_t n, off_t offset) {
    if (!overwriteAtRead.empty()) {
        const std::filesystem::path path = std::exchange(overwriteAtRead, {});
        struct stat before {};
        ::stat(path.c_str(), &before);
        // Loud noise after the library's own header, the size and the dates kept.
        const std::vector<std::uint8_t> loud(static_cast<std::size_t>(before.st_size) - 8, 0x7F);
        const int write = ::open(path.c_str(), O_WRONLY);
        if (write < 0 || ::pwrite(write, loud.data(), loud.size(), 8) < 0) std::abort();
        ::close(write);
        plimbo::testing::PutBackDates(path, before);
    }
    return ::syscall(SYS_pread64, fd, out, n, offset);
}

namespace plimbo {
namespace {

TEST(SoundFileRace, AChangeDuringTheReadThrowsAwayWhatWasRead) {
    testing::TempFolder folder;
    const std::filesystem::path path = folder / "plimbo.sdl";
    const testing::TFormat mono{1, 16, 44100};
    const testing::Bytes samples = testing::Noise(mono, 1, 7);
    testing::Write(path, testing::Library({{mono, samples}}));
    TDGCSoundLib library;
    ASSERT_EQ(library.LoadFromFile(path.string()), std::nullopt);
    const TSoundRecord& sound = library.Sounds()[0];
    ASSERT_FALSE(sound.Rest.empty()) << "a second of sound streams its rest";
    EXPECT_EQ(ReadSamples(sound), samples) << "unchanged, it reads as it was written";

    // Later than the file was written: so the change shows in its change time alone.
    testing::AfterTheChangeClockTicks(path);
    overwriteAtRead = path;
    const TSoundData heard = ReadSamples(sound);
    ASSERT_TRUE(overwriteAtRead.empty()) << "the rest was read";
    ASSERT_EQ(heard.size(), samples.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.begin() + sound.Data.size(), samples.begin()))
        << "the head, read before";
    EXPECT_TRUE(std::all_of(heard.begin() + sound.Data.size(), heard.end(), [](std::uint8_t b) {
        return b == 0;
    })) << "the rest, read while the file changed, is silence";
    int error = 0;
    EXPECT_EQ(sound.Rest.File->ReadAt(sound.Rest.Offset, nullptr, 0, error), 0u);
    EXPECT_EQ(error, TSoundFile::kChanged);
}

}  // namespace
}  // namespace plimbo
