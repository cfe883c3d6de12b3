/*
 * Builds sound libraries byte by byte and checks what TDGCSoundLib makes of them. A library is an
 * 8-byte Header followed by one AddSound record per sound, given to LoadFromBytes or written out
 * for LoadFromFile. Both return nullopt on success and a reason on failure, while Count and Sounds
 * show what was kept. The damaged cases change or shorten the output of TwoSounds at offsets
 * worked out from that layout. The refusal cases for files load in a child process under a time
 * limit, since opening a pipe can block.
 */
#include "sound/sound_library.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "scores/temp_folder.h"
#include "support/finishes_within.h"

namespace plimbo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Library bytes laid out field by field, independent of the game's tools.
void Put16(Bytes& b, std::uint16_t v) {
    // Low byte first, whatever the host's byte order: 11025 is 0x2B11, so Put32 stores 11 2B 00
    // 00.
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes in place, so all later offsets stay valid. The buffer must already reach
// at + 4.
void Set32(Bytes& b, std::size_t at, std::int32_t v) {
    // Shifting the unsigned form gives the two's complement bytes: -5 is stored as FB FF FF FF.
    const auto u = static_cast<std::uint32_t>(v);
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

Bytes Header(const char* magic, std::int32_t count) {
    // Takes exactly four characters, without the terminating zero. The count is written as given
    // and need not match the sounds added later, which the damaged cases rely on.
    Bytes b(magic, magic + 4);
    Put32(b, static_cast<std::uint32_t>(count));
    return b;
}

// Appends one 8-bit mono PCM sound at 11025 samples per second.
void AddSound(Bytes& b, const std::string& name, std::int32_t pan, std::int32_t volume,
              const Bytes& data) {
    Put16(b, 1);      // PCM
    Put16(b, 1);      // mono
    Put32(b, 11025);  // samples per second
    Put32(b, 11025);  // bytes per second
    Put16(b, 1);      // block alignment
    Put16(b, 8);      // bits per sample
    Put16(b, 0);      // extra size
    Put16(b, 0);      // reserved
    // The name field is always 12 bytes: a length byte, the letters, then zeros up to 11. A name
    // may have at most 11 characters, or the unsigned subtraction for the padding would wrap
    // around.
    b.push_back(static_cast<std::uint8_t>(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    b.insert(b.end(), 11 - name.size(), 0);
    Put32(b, static_cast<std::uint32_t>(pan));
    Put32(b, static_cast<std::uint32_t>(volume));
    Put32(b, static_cast<std::uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Two sounds of 3 and 5 bytes: 8 + (44 + 3) + (44 + 5) = 104 bytes.
Bytes TwoSounds() {
    Bytes b = Header("SL10", 2);
    AddSound(b, "a", 0, 0, {1, 2, 3});
    AddSound(b, "b", 0, 0, {4, 5, 6, 7, 8});
    return b;
}
// Before the size field come 20 bytes of format, 12 of name, 4 of pan and 4 of volume, so the
// first size is at offset 48 and the first data at 52.
constexpr std::size_t kFirstSize = 8 + 40;        // Size field of sound 0
constexpr std::size_t kSecondSound = 8 + 44 + 3;  // start of sound 1

// One way to spoil a valid library: apply edits the bytes in place, and what names the case when
// the check fails.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
};

class DamagedLibrary : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedLibrary, FailsAndHoldsNoSounds) {
    // The same object first loads a good library, so the empty result below proves that a failed
    // load drops the sounds held before, not just that none were added.
    TDGCSoundLib lib;
    ASSERT_EQ(lib.LoadFromBytes(TwoSounds()), std::nullopt);
    ASSERT_EQ(lib.Count(), 2);

    Bytes b = TwoSounds();
    GetParam().apply(b);
    EXPECT_NE(lib.LoadFromBytes(b), std::nullopt) << GetParam().what;
    EXPECT_EQ(lib.Count(), 0);
    EXPECT_TRUE(lib.Sounds().empty());
}

// Makes an edit that keeps the first n bytes. The inner lambda copies n, because it runs long
// after cut has returned.
const auto cut = [](std::size_t n) { return [n](Bytes& b) { b.resize(n); }; };

// Each case breaks one thing in the 104 bytes. The case-bit entry turns '1' (0x31) into 0x11,
// which a comparison that merely masks bit 0x20 would accept. With count 3, the third sound would
// start at the very end of the data. The cuts fall just short of a boundary or inside a part: 98
// bytes leave the second sound header one byte short, 103 leave its data one byte short.
INSTANTIATE_TEST_SUITE_P(
    SoundLibrary, DamagedLibrary,
    ::testing::Values(Damage{"bad magic", [](Bytes& b) { b[3] = '1'; }},
                      Damage{"a digit off by the case bit", [](Bytes& b) { b[2] = '1' ^ 0x20; }},
                      Damage{"count 0", [](Bytes& b) { Set32(b, 4, 0); }},
                      Damage{"count -1", [](Bytes& b) { Set32(b, 4, -1); }},
                      Damage{"count one more than present", [](Bytes& b) { Set32(b, 4, 3); }},
                      Damage{"count 2^31-1", [](Bytes& b) { Set32(b, 4, 0x7FFFFFFF); }},
                      Damage{"size 0", [](Bytes& b) { Set32(b, kFirstSize, 0); }},
                      Damage{"size -5", [](Bytes& b) { Set32(b, kFirstSize, -5); }},
                      Damage{"size 2^31-1", [](Bytes& b) { Set32(b, kFirstSize, 0x7FFFFFFF); }},
                      Damage{"empty file", cut(0)}, Damage{"shorter than 8 bytes", cut(7)},
                      Damage{"cut inside the first sound header", cut(8 + 20)},
                      Damage{"cut inside the second sound header", cut(kSecondSound + 43)},
                      Damage{"cut inside the first sound's data", cut(8 + 44 + 2)},
                      Damage{"last sound's data one byte short", cut(kSecondSound + 44 + 4)}));

TEST(SoundLibrary, BadMagicGivesTheLibraryMessage) {
    TDGCSoundLib lib;
    Bytes b = TwoSounds();
    b[0] = 'X';
    EXPECT_EQ(lib.LoadFromBytes(b), "Not a valid Sound Library File");
}

// Ignoring case applies to the two letters; the digits must match exactly, as the damaged cases
// show.
TEST(SoundLibrary, MagicIgnoresLetterCase) {
    for (const char* magic : {"sl10", "Sl10", "sL10"}) {
        Bytes b = Header(magic, 1);
        AddSound(b, "x", 0, 0, {9});
        TDGCSoundLib lib;
        EXPECT_EQ(lib.LoadFromBytes(b), std::nullopt) << magic;
        EXPECT_EQ(lib.Count(), 1) << magic;
    }
}

// Sound n's name: n letters, from 0 to the longest, 11.
std::string NameOf(int n) {
    // Sound 0 gets an empty name and sound 11 gets eleven times 'l', which fills the name field
    // with no padding.
    return std::string(static_cast<std::size_t>(n), static_cast<char>('a' + n));
}

TEST(SoundLibrary, TwelveSoundsLoadInFileOrderWithTheirFields) {
    Bytes b = Header("SL10", 12);
    for (int n = 0; n < 12; ++n) {
        const std::string name = NameOf(n);
        Bytes data(static_cast<std::size_t>(n + 1), static_cast<std::uint8_t>(0x80 + n));
        // Every sound differs in name, pan, volume and data length, so a swapped field or a wrong
        // step to the next record shows up. Sound 11, for example, has pan -10500, volume -1100
        // and 12 bytes of 0x8B.
        AddSound(b, name, -1000 * n + 500, -100 * n, data);
    }
    b.insert(b.end(), {'j', 'u', 'n', 'k', 0, 0, 0, 0});  // not read

    TDGCSoundLib lib;
    ASSERT_EQ(lib.LoadFromBytes(b), std::nullopt);
    ASSERT_EQ(lib.Count(), 12);
    for (int n = 0; n < 12; ++n) {
        SCOPED_TRACE(n);
        const TSoundRecord& s = lib.Sounds()[static_cast<std::size_t>(n)];
        EXPECT_EQ(s.Format.FormatTag, 1);
        EXPECT_EQ(s.Format.Channels, 1);
        EXPECT_EQ(s.Format.SamplesPerSec, 11025u);
        EXPECT_EQ(s.Format.AvgBytesPerSec, 11025u);
        EXPECT_EQ(s.Format.BlockAlign, 1);
        EXPECT_EQ(s.Format.BitsPerSample, 8);
        EXPECT_EQ(s.Format.ExtraSize, 0);
        EXPECT_EQ(s.Name, NameOf(n));
        EXPECT_EQ(s.Pan, -1000 * n + 500);
        EXPECT_EQ(s.Volume, -100 * n);
        EXPECT_EQ(s.Data,
                  Bytes(static_cast<std::size_t>(n + 1), static_cast<std::uint8_t>(0x80 + n)));
    }
}

TEST(SoundLibrary, FormatFieldsAreTakenAsTheyStand) {
    // The values contradict each other on purpose, such as 7 channels of 24 bits with a block
    // alignment of 0x1357: loading must neither check nor correct them. Distinct bytes within most
    // fields also reveal a wrong byte order.
    Bytes b = Header("SL10", 1);
    Put16(b, 0xFFFE);
    Put16(b, 7);
    Put32(b, 0x12345678);
    Put32(b, 0x9ABCDEF0);
    Put16(b, 0x1357);
    Put16(b, 24);
    Put16(b, 3);
    Put16(b, 0xFFFF);  // reserved, not read
    b.insert(b.end(), {11, 'o', 'n', 'e', 'l', 'e', 'v', 'e', 'n', 'c', 'h', 'r'});
    // Stored as 0xFFFFD8F0, so the reader has to take the field as signed to get -10000 back.
    Put32(b, static_cast<std::uint32_t>(-10000));
    Put32(b, 10000);
    Put32(b, 1);
    b.push_back(0x42);

    TDGCSoundLib lib;
    ASSERT_EQ(lib.LoadFromBytes(b), std::nullopt);
    ASSERT_EQ(lib.Count(), 1);
    const TSoundRecord& s = lib.Sounds()[0];
    EXPECT_EQ(s.Format.FormatTag, 0xFFFE);
    EXPECT_EQ(s.Format.Channels, 7);
    EXPECT_EQ(s.Format.SamplesPerSec, 0x12345678u);
    EXPECT_EQ(s.Format.AvgBytesPerSec, 0x9ABCDEF0u);
    EXPECT_EQ(s.Format.BlockAlign, 0x1357);
    EXPECT_EQ(s.Format.BitsPerSample, 24);
    EXPECT_EQ(s.Format.ExtraSize, 3);
    EXPECT_EQ(s.Name, "onelevenchr");
    EXPECT_EQ(s.Pan, -10000);
    EXPECT_EQ(s.Volume, 10000);
    EXPECT_EQ(s.Data, Bytes{0x42});
}

// Something planted at the library's path, and the exact text the load must then give.
struct TUnreadableLibrary {
    const char* Reason;
    std::function<void(const std::filesystem::path&)> Plant;
};

TEST(SoundLibrary, OnlyARegularFileOfAtMost64MiBIsRead) {
    namespace fs = std::filesystem;
    const TUnreadableLibrary cases[] = {
        {"Cannot open the sound library file: No such file or directory", [](const fs::path&) {}},
        {"The sound library is not a regular file",
         [](const fs::path& path) { fs::create_directory(path); }},
        {"The sound library is not a regular file",
         [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
        {"The sound library is not a regular file",
         [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        // Refused by its size before any byte is read, whatever its header says.
        {"The sound library file is larger than 64 MiB",
         [](const fs::path& path) {
             WriteFile(path, TwoSounds());
             // Growing the file adds zero bytes after the 104 real ones, so the header stays valid
             // and size is the sole ground for refusal. 2 GiB is 2^31, one more than a signed
             // 32-bit size can hold.
             fs::resize_file(path, std::uintmax_t{2} << 30);
         }},
        {"The sound library file is larger than 64 MiB",
         [](const fs::path& path) {
             WriteFile(path, TwoSounds());
             // One byte past the limit; the load at the end of this test covers the limit itself.
             fs::resize_file(path, kLargestSoundLibrary + 1);
         }},
    };
    for (const TUnreadableLibrary& c : cases) {
        // A new folder for each case, so nothing planted earlier is in the way.
        testing::TempFolder folder;
        const fs::path path = folder / "plimbo.sdl";
        c.Plant(path);
        // A pipe with no writer must not hang the load.
        const std::optional<std::string> reason = testing::FinishedWithin(5s, [&] {
            // The library lives in the child process, so its result has to come back as text.
            // Sounds left after a refusal lengthen that text and a timeout gives nullopt; either
            // one fails the comparison.
            TDGCSoundLib lib;
            return lib.LoadFromFile(path.string()).value_or("loaded") +
                   (lib.Count() == 0 ? "" : ", with sounds");
        });
        EXPECT_EQ(reason, c.Reason);
    }

    // Exactly 64 MiB: read, the bytes after the last sound ignored.
    testing::TempFolder folder;
    WriteFile(folder / "plimbo.sdl", TwoSounds());
    fs::resize_file(folder / "plimbo.sdl", kLargestSoundLibrary);
    TDGCSoundLib lib;
    EXPECT_EQ(lib.LoadFromFile((folder / "plimbo.sdl").string()), std::nullopt);
    EXPECT_EQ(lib.Count(), 2);
}

TEST(SoundLibrary, LoadsFromFile) {
    testing::TempFolder folder;
    WriteFile(folder / "plimbo.sdl", TwoSounds());
    TDGCSoundLib lib;
    EXPECT_EQ(lib.LoadFromFile((folder / "plimbo.sdl").string()), std::nullopt);
    ASSERT_EQ(lib.Count(), 2);
    // The second sound comes out right only if the first one's data was stepped over by its exact
    // size.
    EXPECT_EQ(lib.Sounds()[1].Name, "b");
    EXPECT_EQ(lib.Sounds()[1].Data, (Bytes{4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace plimbo
