#include "sound/sound_library.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

namespace plimbo {
namespace {

// Reads little-endian fields from the front of the bytes not yet read.
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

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

TSoundFormat ReadFormat(ByteReader& in) {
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
std::string ReadName(ByteReader& in) {
    const auto field = in.Take(kSoundNameFieldSize);
    const std::size_t length = std::min<std::size_t>(field[0], kSoundNameFieldSize - 1);
    return std::string(field.begin() + 1, field.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

std::optional<std::string> TDGCSoundLib::LoadFromFile(const std::string& path) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) return "Cannot open the sound library file";
    sounds_.clear();

    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(file.get())) return "Cannot read the sound library file";
    return LoadFromBytes(bytes);
}

std::optional<std::string> TDGCSoundLib::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    sounds_.clear();
    ByteReader in(bytes);

    if (in.Remaining() < kSoundLibraryHeaderSize) return "Sound library header cut short";
    if (!IsMagic(in.Take(4))) return "Not a valid Sound Library File";
    const std::int32_t count = in.I32();
    if (count <= 0) return "Sound count is not positive";
    // Every sound needs at least its header, so a count the rest of the file
    // cannot hold is refused before any room is made for it.
    if (static_cast<std::size_t>(count) > in.Remaining() / kSoundHeaderSize) {
        return "Sound header cut short";
    }

    std::vector<TSoundRecord> sounds;
    sounds.reserve(static_cast<std::size_t>(count));
    for (std::int32_t n = 0; n < count; ++n) {
        if (in.Remaining() < kSoundHeaderSize) return "Sound header cut short";
        TSoundRecord sound;
        sound.Format = ReadFormat(in);
        in.Take(2);  // reserved
        sound.Name = ReadName(in);
        sound.Pan = in.I32();
        sound.Volume = in.I32();
        const std::int32_t size = in.I32();
        if (size <= 0) return "Sound size is not positive";
        if (static_cast<std::size_t>(size) > in.Remaining()) return "Sound data cut short";
        const auto data = in.Take(static_cast<std::size_t>(size));
        sound.Data.assign(data.begin(), data.end());
        sounds.push_back(std::move(sound));
    }
    // Bytes after the last sound are not read.
    sounds_ = std::move(sounds);
    return std::nullopt;
}

}  // namespace plimbo
