// Feeds any bytes to the sound library reader as the library file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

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
    return 0;
}
