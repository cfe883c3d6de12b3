// Feeds any bytes to the sound library reader as the library file: from memory, and as a file
// on disk, whose long sounds the reader leaves in the file but for their heads.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "sound/sound_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plimbo::TDGCSoundLib library;
    const auto message = library.LoadFromBytes(std::span<const std::uint8_t>(data, size));
    // A refused file leaves no sounds; a loaded one holds at least one, none of them empty.
    if (message && library.Count() != 0) std::abort();
    if (!message && library.Count() <= 0) std::abort();
    for (const plimbo::TSoundRecord& sound : library.Sounds()) {
        if (sound.Data.empty()) std::abort();
    }

    // The same bytes as a file: refused alike, or the same sounds, sample for sample.
    const int fd = memfd_create("plimbo.sdl", MFD_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    plimbo::TDGCSoundLib fromFile;
    const auto fileMessage =
        written == size ? fromFile.LoadFromFile("/proc/self/fd/" + std::to_string(fd)) : message;
    close(fd);
    if (written != size) return 0;
    if (fileMessage != message || fromFile.Count() != library.Count()) std::abort();
    for (int n = 0; n < library.Count(); ++n) {
        const plimbo::TSoundRecord& held = library.Sounds()[static_cast<std::size_t>(n)];
        const plimbo::TSoundRecord& read = fromFile.Sounds()[static_cast<std::size_t>(n)];
        if (read.Size() != held.Size() || !(plimbo::ReadSamples(read) == held.Data)) std::abort();
    }
    return 0;
}
