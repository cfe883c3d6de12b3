// The sound library: every sound of the game, effects and music, read from one
// file ("dat\plimbo.sdl") of little-endian records. Sound n is the n-th record.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plimbo {

// The sample format of one sound, 18 bytes in the file, in the layout of the
// Windows WAVEFORMATEX record. The reader takes it as it stands.
struct TSoundFormat {
    std::uint16_t FormatTag = 0;  // 1 = PCM
    std::uint16_t Channels = 0;
    std::uint32_t SamplesPerSec = 0;
    std::uint32_t AvgBytesPerSec = 0;
    std::uint16_t BlockAlign = 0;
    std::uint16_t BitsPerSample = 0;
    std::uint16_t ExtraSize = 0;  // size of extra format bytes, 0
};

// A sound's sample bytes. They are shared, never copied: a playable sound that plays them as
// they stand holds the same bytes as the library's record, for as long as either needs them.
class TSoundData {
  public:
    using value_type = std::uint8_t;
    using const_iterator = const std::uint8_t*;
    using iterator = const_iterator;

    TSoundData() = default;
    TSoundData(std::span<const std::uint8_t> bytes) {  // copies them
        std::uint8_t* write = nullptr;
        *this = ForOverwrite(bytes.size(), write);
        std::copy(bytes.begin(), bytes.end(), write);
    }
    TSoundData(const std::vector<std::uint8_t>& bytes)
        : TSoundData(std::span<const std::uint8_t>(bytes)) {}
    // `size` bytes not yet written, for a reader to fill; `write` points at them.
    static TSoundData ForOverwrite(std::size_t size, std::uint8_t*& write) {
        TSoundData data;
        write = nullptr;
        if (size == 0) return data;
        // Not zeroed first: the reader writes every byte, and a library is megabytes.
        auto bytes = std::make_shared_for_overwrite<std::uint8_t[]>(size);
        write = bytes.get();
        data.bytes_ = std::move(bytes);
        data.size_ = size;
        return data;
    }

    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size_; }
    std::uint8_t operator[](std::size_t k) const { return bytes_[k]; }
    // The bytes' owner, to keep them while they play.
    const std::shared_ptr<const std::uint8_t[]>& Owner() const { return bytes_; }

    friend bool operator==(const TSoundData& a, const std::vector<std::uint8_t>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TSoundData& a, const TSoundData& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    std::shared_ptr<const std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
};

// The library file, kept open by its descriptor for as long as a sound may still be read from
// it: renaming or replacing the file at its path changes nothing then. Read with pread only,
// from any thread: a file cut short meanwhile reads short, and mapping it would mean a SIGBUS.
// A file written over while the game runs (a copy over it, dd, even with its old dates put
// back) is read no more: its bytes could be anything, and played as sound they would be noise
// at full scale.
class TSoundFile {
  public:
    // Takes the descriptor over, and notes the file as it is (TFileMark).
    explicit TSoundFile(int fd);
    ~TSoundFile();
    TSoundFile(const TSoundFile&) = delete;
    TSoundFile& operator=(const TSoundFile&) = delete;

    // What ReadAt gives as `error` for a file that has changed since it was opened.
    static constexpr int kChanged = -1;

    // Reads up to `n` bytes at `offset` into `out`; returns how many it read: fewer where the
    // file ends (`error` is 0) or a read fails (its errno), and none once the file has changed
    // since it was opened (kChanged). The file is looked at before the read and again after
    // it: bytes read while it changed are thrown away.
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n, int& error) const;

    // The file is not as it was when it was opened, now or at any time it was asked before.
    bool Changed() const;

    // True the first time it is asked, and never again: a change is told once for the file.
    bool FirstToTellOfChange() const { return !changeTold_.exchange(true); }

  private:
    int fd_;
    bool known_ = false;  // fstat answered when the file was opened
    struct TFileMark {
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::int64_t Size = 0;
        std::int64_t ModifiedSeconds = 0;
        std::int64_t ModifiedNanoseconds = 0;
        std::int64_t ChangedSeconds = 0;
        std::int64_t ChangedNanoseconds = 0;
    } mark_;
    mutable std::atomic<bool> changed_{false};
    mutable std::atomic<bool> changeTold_{false};
};

// Why a read of the library file came up short, as ReadAt's `error` tells: "the file ends
// early", "the file has changed since the game read it", or the system's text.
std::string SoundReadFailure(int error);

// Bytes of a sound left in the library file, to be read when they play.
struct TSoundExtent {
    std::shared_ptr<const TSoundFile> File;
    std::uint64_t Offset = 0;  // of the first byte, in the file
    std::size_t Size = 0;      // bytes
    bool empty() const { return Size == 0; }
};

struct TSoundRecord {
    TSoundFormat Format;
    std::string Name;         // informational only; sounds are addressed by number
    std::int32_t Pan = 0;     // -10000 (left only) ... 0 (centre) ... 10000 (right only)
    std::int32_t Volume = 0;  // 0 full volume ... -10000 silent, hundredths of a decibel
    // The sample bytes in memory: all of them, or, for a long sound read from a file, its head
    // (the first ones), with the rest still in the file.
    TSoundData Data;
    TSoundExtent Rest;

    // All its sample bytes, in memory and in the file.
    std::size_t Size() const { return Data.size() + Rest.Size; }
};

// A sound read from a file keeps its first quarter of a second in memory, so that a cue starts
// at once while the rest is read ahead as it plays; one no longer than that is kept whole.
inline constexpr std::uint32_t kSoundHeadsPerSecond = 4;
// The bytes of a sound's head: whole frames of its own format, at most `size`.
std::size_t HeadBytes(const TSoundFormat& format, std::size_t size);

// All the sound's sample bytes, those still in the file read now. Bytes the file no longer
// holds, or that cannot be read, are silence (128 for 8-bit samples, else 0).
TSoundData ReadSamples(const TSoundRecord& sound);

// Byte sizes of the file's records.
inline constexpr std::size_t kSoundLibraryHeaderSize = 8;
inline constexpr std::size_t kSoundHeaderSize = 44;
inline constexpr std::size_t kSoundNameFieldSize = 12;  // length byte + up to 11 chars
// The game's own library is a few megabytes; a larger file than this is refused unread.
inline constexpr std::size_t kLargestSoundLibrary = 64 << 20;  // bytes

class TDGCSoundLib {
  public:
    // Reads the library file. Returns nullopt on success, else the reason.
    // A file that cannot be opened leaves the held sounds alone; any later
    // failure leaves the library empty. Only a regular file of at most
    // kLargestSoundLibrary bytes is read: a folder, pipe or device never is.
    // Every sound is checked as ever, but only its head is read, straight into
    // its record; the file stays open for the rest (`TSoundRecord::Rest`).
    [[nodiscard]] std::optional<std::string> LoadFromFile(const std::string& path);

    // Reads a library from the file's bytes, every sound whole. The held sounds
    // are thrown away first, so after a failure the library holds no sounds.
    [[nodiscard]] std::optional<std::string> LoadFromBytes(std::span<const std::uint8_t> bytes);

    int Count() const { return static_cast<int>(sounds_.size()); }
    const std::vector<TSoundRecord>& Sounds() const { return sounds_; }

  private:
    std::vector<TSoundRecord> sounds_;
};

}  // namespace plimbo
