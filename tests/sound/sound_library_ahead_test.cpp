// The sound library read on a thread of its own while the game's thread goes on: what the game
// takes from it is what it read, its long sounds still readable from the file, and a refusal
// is the reader's own.
#include "sound/sound_library_ahead.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "scores/temp_folder.h"
#include "sound/sound_library.h"
#include "support/sound_files.h"

namespace plimbo {
namespace {

using testing::Bytes;
using testing::TFormat;

TEST(SoundLibraryAhead, GivesTheSoundsItReadWithTheirRestsStillInTheFile) {
    testing::TempFolder folder;
    const TFormat music{2, 16, 22050}, effect{1, 8, 11025};
    const Bytes bytes = testing::Library(
        {{music, testing::Noise(music, 2, 1)}, {effect, testing::Noise(effect, 0.1, 2)}});
    const std::string path = (folder / "plimbo.sdl").string();
    testing::Write(path, bytes);
    TDGCSoundLib whole;
    ASSERT_EQ(whole.LoadFromBytes(bytes), std::nullopt);

    SoundLibraryAhead ahead(path);
    // Meanwhile, on this thread, the library as read here: the same sounds.
    TDGCSoundLib here;
    ASSERT_EQ(here.LoadFromFile(path), std::nullopt);
    TDGCSoundLib taken;
    EXPECT_EQ(ahead.TakeInto(taken), std::nullopt);
    ASSERT_EQ(taken.Count(), 2);
    EXPECT_FALSE(taken.Sounds()[0].Rest.empty()) << "the music streams from the file";
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(taken.Sounds()[k].Size(), here.Sounds()[k].Size()) << "sound " << k;
        // Read from here: the file the thread opened is this thread's to read now.
        EXPECT_EQ(ReadSamples(taken.Sounds()[k]), ReadSamples(whole.Sounds()[k])) << "sound " << k;
    }
}

TEST(SoundLibraryAhead, SaysWhatTheReaderSaysOfAFileItRefuses) {
    testing::TempFolder folder;
    testing::Write(folder / "short.sdl", Bytes{'S', 'L', '1', '0', 9});
    for (const std::string name : {"missing.sdl", "short.sdl"}) {
        const std::string path = (folder / name).string();
        TDGCSoundLib reader;
        const std::optional<std::string> said = reader.LoadFromFile(path);
        ASSERT_TRUE(said) << name;
        SoundLibraryAhead ahead(path);
        TDGCSoundLib taken;
        EXPECT_EQ(ahead.TakeInto(taken), said) << name;
        EXPECT_EQ(taken.Count(), 0) << name;
    }
    // One that is never taken is waited for when it goes.
    SoundLibraryAhead untaken((folder / "short.sdl").string());
}

}  // namespace
}  // namespace plimbo
