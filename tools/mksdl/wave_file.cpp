/*
 * Builds the header and samples in memory with the two Put overloads, one for little-endian
 * numbers and one for four-letter tags, then writes them in one go.
 */
#include "wave_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace plimbo::mksdl {
namespace {

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

// A byte at a time: GCC 12 warns falsely of an overflow in a range insert here under
// -fsanitize=thread.
void Put(std::vector<std::uint8_t>& out, const char* tag) {
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<std::uint8_t>(tag[k]));
}

}  // namespace

std::optional<std::string> WriteWave(const std::string& path, const std::vector<std::int16_t>& pcm,
                                     int channels, int rate) {
    // The samples of all channels are counted together, at two bytes each.
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    const auto frameBytes = static_cast<std::uint32_t>(channels * 2);
    std::vector<std::uint8_t> out;
    Put(out, "RIFF");
    // The size leaves out the 8 bytes of "RIFF" and itself: 4 for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's header make 36.
    Put(out, 36 + dataBytes, 4);
    Put(out, "WAVE");
    Put(out, "fmt ");
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, static_cast<std::uint32_t>(channels), 2);
    Put(out, static_cast<std::uint32_t>(rate), 4);
    // Bytes a second: stereo at 44100 Hz has frames of 4 bytes, so 176400.
    Put(out, static_cast<std::uint32_t>(rate) * frameBytes, 4);
    Put(out, frameBytes, 2);
    Put(out, 16, 2);
    Put(out, "data");
    Put(out, dataBytes, 4);
    for (const std::int16_t s : pcm)
        Put(out, static_cast<std::uint16_t>(s), 2);

    std::FILE* raw = std::fopen(path.c_str(), "wb");
    if (raw == nullptr) return path + ": " + std::strerror(errno);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(raw, &std::fclose);
    // The flush makes a full disk show here, since the unique_ptr drops the result of its close.
    if (std::fwrite(out.data(), 1, out.size(), file.get()) != out.size() ||
        std::fflush(file.get()) != 0) {
        return path + ": " + std::strerror(errno);
    }
    return std::nullopt;
}

}  // namespace plimbo::mksdl
