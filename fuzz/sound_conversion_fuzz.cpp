// Feeds any bytes to the sound library reader and converts every sound it loads to the
// mixing format, as the game does, within a small room: a sound is converted or refused with
// a reason, and what comes out has the length its format and rate promise.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "mix/voice.h"
#include "platform/audio/conversion.h"
#include "sound/sound_library.h"

namespace {

// The fuzzer's memory limit stops any conversion that takes more than it should.
constexpr std::size_t kRoom = std::size_t{4} << 20;  // bytes

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plimbo::TDGCSoundLib library;
    if (library.LoadFromBytes(std::span<const std::uint8_t>(data, size))) return 0;
    for (const plimbo::TSoundRecord& sound : library.Sounds()) {
        std::string refusal;
        const auto samples = plimbo::platform::ConvertSamples(sound, refusal, kRoom);
        Check(samples.has_value() == refusal.empty());
        if (!samples) continue;
        Check(plimbo::mix::Playable(sound.Format));
        Check(samples->size() * sizeof(std::int16_t) <= kRoom);
        Check(samples->size() % plimbo::mix::kMixChannels == 0);
        // Whole input frames, resampled to the mixing rate, give as many output frames.
        const std::size_t frameBytes =
            std::size_t{sound.Format.Channels} * (sound.Format.BitsPerSample / 8u);
        const double frames = static_cast<double>(sound.Data.size() / frameBytes);
        const double expected = frames * plimbo::mix::kMixRate / sound.Format.SamplesPerSec;
        const double made = static_cast<double>(samples->size() / plimbo::mix::kMixChannels);
        Check(std::abs(made - expected) <= 4.0 + expected / 1000.0);
    }
    return 0;
}
