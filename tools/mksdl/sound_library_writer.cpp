/*
 * Lays the whole library out in memory, then puts it on disk in one write. The Put helpers append
 * each number low byte first by shifting, so the bytes do not depend on the machine's byte order
 * and no struct padding gets in. The order of the calls is the format, so moving one moves every
 * field after it.
 */
#include "sound_library_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace plimbo {
namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
    }
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    PutU32(out, static_cast<std::uint32_t>(v));
}

}  // namespace

std::vector<std::uint8_t> SoundLibraryBytes(std::span<const TSoundRecord> sounds) {
    std::vector<std::uint8_t> out{'S', 'L', '1', '0'};
    PutI32(out, static_cast<std::int32_t>(sounds.size()));
    for (const TSoundRecord& s : sounds) {
        const TSoundFormat& f = s.Format;
        PutU16(out, f.FormatTag);
        PutU16(out, f.Channels);
        PutU32(out, f.SamplesPerSec);
        PutU32(out, f.AvgBytesPerSec);
        PutU16(out, f.BlockAlign);
        PutU16(out, f.BitsPerSample);
        PutU16(out, f.ExtraSize);
        PutU16(out, 0);  // reserved

        // A length byte, the characters and zeros up to the fixed field size: "Click" gives 5, its
        // 5 letters and 6 zeros, 12 bytes in all. With the 20 bytes before it and the 12 after,
        // this makes the 44-byte header.
        const std::size_t length = std::min(s.Name.size(), kSoundNameFieldSize - 1);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), s.Name.begin(), s.Name.begin() + static_cast<std::ptrdiff_t>(length));
        out.insert(out.end(), kSoundNameFieldSize - 1 - length, std::uint8_t{0});

        PutI32(out, s.Pan);
        PutI32(out, s.Volume);
        PutI32(out, static_cast<std::int32_t>(s.Data.size()));
        out.insert(out.end(), s.Data.begin(), s.Data.end());
    }
    return out;
}

std::optional<std::string> WriteSoundLibrary(const std::string& path,
                                             std::span<const TSoundRecord> sounds) {
    const std::vector<std::uint8_t> bytes = SoundLibraryBytes(sounds);
    // Written beside and renamed over the old one, so a failed build leaves no half library.
    const std::string temporary = path + ".tmp";
    std::FILE* raw = std::fopen(temporary.c_str(), "wb");
    if (raw == nullptr) return temporary + ": " + std::strerror(errno);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(raw, &std::fclose);
    // Buffered bytes may fail to reach the disk as late as the close, so its result counts too.
    // release() gives up ownership first, or the unique_ptr would close the file a second time.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fclose(file.release()) != 0) {
        const std::string reason = temporary + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return reason;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const std::string reason = path + ": " + std::strerror(errno);
        std::remove(temporary.c_str());
        return reason;
    }
    return std::nullopt;
}

}  // namespace plimbo
