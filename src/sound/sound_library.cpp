// The sound library file's reader.
#include "sound/sound_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace plimbo {
namespace {

// Reads little-endian fields from the front of the bytes not yet read.
class TByteReader {
  public:
    explicit TByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Remaining() const { return bytes_.size() - pos_; }

    std::uint16_t U16() {
        const std::uint16_t v = static_cast<std::uint16_t>(bytes_[pos_] | (bytes_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }

    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
        pos_ += 4;
        return v;
    }

    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }

    std::span<const std::uint8_t> Take(std::size_t n) {
        const auto part = bytes_.subspan(pos_, n);
        pos_ += n;
        return part;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

bool IsMagic(std::span<const std::uint8_t> magic) {
    static constexpr char kMagic[] = "SL10";
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint8_t c = magic[i];
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
        if (c != static_cast<std::uint8_t>(kMagic[i])) return false;
    }
    return true;
}

TSoundFormat ReadFormat(TByteReader& in) {
    TSoundFormat f;
    f.FormatTag = in.U16();
    f.Channels = in.U16();
    f.SamplesPerSec = in.U32();
    f.AvgBytesPerSec = in.U32();
    f.BlockAlign = in.U16();
    f.BitsPerSample = in.U16();
    f.ExtraSize = in.U16();
    return f;
}

// The name field: a length byte, then that many characters, the rest zero.
std::string ReadName(TByteReader& in) {
    const auto field = in.Take(kSoundNameFieldSize);
    const std::size_t length = std::min<std::size_t>(field[0], kSoundNameFieldSize - 1);
    return std::string(field.begin() + 1, field.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

// Where the library's bytes come from: bytes in memory, every sound kept whole.
class TSpanSource {
  public:
    explicit TSpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Remaining() const { return bytes_.size() - pos_; }
    // Copies the next `n` bytes; false when fewer are left.
    bool Read(std::uint8_t* out, std::size_t n) {
        if (n > Remaining()) return false;
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, out);
        pos_ += n;
        return true;
    }
    // How many of a sound's `size` bytes to read into its record.
    std::size_t Keep(const TSoundFormat&, std::size_t size) const { return size; }
    // Leaves the next `n` bytes where they are, for the record's rest: here there are none.
    TSoundExtent Leave(std::size_t) { return {}; }
    std::optional<std::string> Error() const { return std::nullopt; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// The file itself, read as far as the sounds go: as much as it held when it was looked at,
// so one that grows meanwhile is read no further, and one that shrinks ends early. Of each
// sound only the head is read; the rest stays in the file, which the records keep open.
class TFileSource {
  public:
    TFileSource(std::shared_ptr<const TSoundFile> file, std::size_t size)
        : file_(std::move(file)), remaining_(size) {}
    std::size_t Remaining() const { return remaining_; }
    bool Read(std::uint8_t* out, std::size_t n) {
        if (n > remaining_) return false;
        remaining_ -= n;
        const std::size_t got = file_->ReadAt(offset_, out, n, error_);
        offset_ += n;
        return got == n;
    }
    std::size_t Keep(const TSoundFormat& format, std::size_t size) const {
        return HeadBytes(format, size);
    }
    TSoundExtent Leave(std::size_t n) {
        TSoundExtent rest;
        if (n == 0) return rest;
        rest.File = file_;
        rest.Offset = offset_;
        rest.Size = n;
        offset_ += n;
        remaining_ -= n;
        return rest;
    }
    // A failed read's reason; nullopt when the file only ended early.
    std::optional<std::string> Error() const {
        if (error_ == 0) return std::nullopt;
        return "Cannot read the sound library file: " + SoundReadFailure(error_);
    }

  private:
    std::shared_ptr<const TSoundFile> file_;
    std::uint64_t offset_ = 0;
    std::size_t remaining_;
    int error_ = 0;
};

// Reads the sounds from `in`; nullopt when the whole library was read, else the reason.
template <class Source>
std::optional<std::string> ReadLibrary(Source& in, std::vector<TSoundRecord>& sounds) {
    const auto failed = [&in](const char* reason) { return in.Error().value_or(reason); };
    std::array<std::uint8_t, kSoundHeaderSize> header{};
    if (!in.Read(header.data(), kSoundLibraryHeaderSize)) {
        return failed("Sound library header cut short");
    }
    TByteReader file(std::span<const std::uint8_t>(header).first(kSoundLibraryHeaderSize));
    if (!IsMagic(file.Take(4))) return "Not a valid Sound Library File";
    const std::int32_t count = file.I32();
    if (count <= 0) return "Sound count is not positive";
    // Every sound needs at least its header, so a count the rest of the file
    // cannot hold is refused before any room is made for it.
    if (static_cast<std::size_t>(count) > in.Remaining() / kSoundHeaderSize) {
        return "Sound header cut short";
    }

    sounds.reserve(static_cast<std::size_t>(count));
    for (std::int32_t n = 0; n < count; ++n) {
        if (!in.Read(header.data(), kSoundHeaderSize)) return failed("Sound header cut short");
        TByteReader fields(header);
        TSoundRecord sound;
        sound.Format = ReadFormat(fields);
        fields.Take(2);  // reserved
        sound.Name = ReadName(fields);
        sound.Pan = fields.I32();
        sound.Volume = fields.I32();
        const std::int32_t size = fields.I32();
        if (size <= 0) return "Sound size is not positive";
        if (static_cast<std::size_t>(size) > in.Remaining()) return "Sound data cut short";
        const std::size_t keep = in.Keep(sound.Format, static_cast<std::size_t>(size));
        std::uint8_t* write = nullptr;
        sound.Data = TSoundData::ForOverwrite(keep, write);
        if (!in.Read(write, keep)) return failed("Sound data cut short");
        sound.Rest = in.Leave(static_cast<std::size_t>(size) - keep);
        sounds.push_back(std::move(sound));
    }
    // Bytes after the last sound are not read.
    return std::nullopt;
}

}  // namespace

TSoundFile::TSoundFile(int fd) : fd_(fd) {
    struct stat status {};
    if (fd_ >= 0 && ::fstat(fd_, &status) == 0) {
        known_ = true;
        mark_ = {status.st_dev,         status.st_ino,          status.st_size,
                 status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_ctim.tv_sec,
                 status.st_ctim.tv_nsec};
    }
}

TSoundFile::~TSoundFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool TSoundFile::Changed() const {
    if (changed_.load()) return true;
    struct stat status {};
    if (!known_ || ::fstat(fd_, &status) != 0) return false;  // a read tells what is wrong
    const bool sameBytes = status.st_dev == mark_.Device && status.st_ino == mark_.Inode &&
                           status.st_size == mark_.Size &&
                           status.st_mtim.tv_sec == mark_.ModifiedSeconds &&
                           status.st_mtim.tv_nsec == mark_.ModifiedNanoseconds;
    // The change time is the one a program cannot put back: a file written over in place with
    // its old modification time restored still shows there. An update that renames a new file
    // into place unlinks this one, which sets that time too and leaves every byte as it was:
    // a file with no name left, its size and modification time unchanged, is still the one
    // that was opened. Anything else that sets it (a chmod, a new link) is taken as a change:
    // silence is the safe side.
    const bool sameChange = status.st_ctim.tv_sec == mark_.ChangedSeconds &&
                            status.st_ctim.tv_nsec == mark_.ChangedNanoseconds;
    if (sameBytes && (sameChange || status.st_nlink == 0)) return false;
    changed_.store(true);
    return true;
}

std::string SoundReadFailure(int error) {
    if (error == 0) return "the file ends early";
    if (error == TSoundFile::kChanged) return "the file has changed since the game read it";
    return std::strerror(error);
}

std::size_t TSoundFile::ReadAt(std::uint64_t offset, std::uint8_t* out, std::size_t n,
                               int& error) const {
    error = 0;
    if (Changed()) {
        error = kChanged;
        return 0;
    }
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    // A change that landed while it read: what it read may be the new bytes.
    if (Changed()) {
        error = kChanged;
        return 0;
    }
    return done;
}

std::size_t HeadBytes(const TSoundFormat& f, std::size_t size) {
    const std::uint64_t frameBytes = std::uint64_t{f.Channels} * ((f.BitsPerSample + 7u) / 8u);
    if (frameBytes == 0) return size;  // no frames to count: no sound either, kept as it is
    const std::uint64_t frames =
        (std::uint64_t{f.SamplesPerSec} + kSoundHeadsPerSecond - 1) / kSoundHeadsPerSecond;
    return static_cast<std::size_t>(std::min<std::uint64_t>(size, frames * frameBytes));
}

TSoundData ReadSamples(const TSoundRecord& sound) {
    if (sound.Rest.empty()) return sound.Data;
    std::uint8_t* write = nullptr;
    TSoundData all = TSoundData::ForOverwrite(sound.Size(), write);
    write = std::copy(sound.Data.begin(), sound.Data.end(), write);
    int error = 0;
    const std::size_t got =
        sound.Rest.File->ReadAt(sound.Rest.Offset, write, sound.Rest.Size, error);
    const std::uint8_t silence = sound.Format.BitsPerSample == 8 ? 128 : 0;
    std::fill(write + got, write + sound.Rest.Size, silence);
    return all;
}

std::optional<std::string> TDGCSoundLib::LoadFromFile(const std::string& path) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return std::string("Cannot open the sound library file: ") + std::strerror(errno);
    }
    // Closed when the last sound streaming from it lets it go, or here when none does.
    const auto file = std::make_shared<const TSoundFile>(fd);
    sounds_.clear();

    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return std::string("Cannot read the sound library file: ") + std::strerror(errno);
    }
    if (!S_ISREG(status.st_mode)) return "The sound library is not a regular file";
    if (static_cast<std::uintmax_t>(status.st_size) > kLargestSoundLibrary) {
        return "The sound library file is larger than 64 MiB";
    }
    TFileSource in(file, static_cast<std::size_t>(status.st_size));
    std::vector<TSoundRecord> sounds;
    if (auto error = ReadLibrary(in, sounds)) return error;
    sounds_ = std::move(sounds);
    return std::nullopt;
}

std::optional<std::string> TDGCSoundLib::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    sounds_.clear();
    TSpanSource in(bytes);
    std::vector<TSoundRecord> sounds;
    if (auto error = ReadLibrary(in, sounds)) return error;
    sounds_ = std::move(sounds);
    return std::nullopt;
}

}  // namespace plimbo
