// The game's sounds on the default SDL audio device. Without a device (no sound card) the
// sounds are still checked and every cue does nothing, so the game runs silent.
// Sounds of 16-bit samples at 44,100 or 22,050 Hz play straight from the library's records.
// Any other is converted to the mixing format on a worker thread, so that start-up does not
// wait for it; a cue given before its sound is converted takes effect once it is.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/mixer.h"
#include "sound/audio.h"

namespace plimbo::platform {

class SdlAudio final : public AudioBackend {
  public:
    SdlAudio();  // opens the device; needs SDL's audio subsystem
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool HasDevice() const { return device_ != 0; }

    bool Prepare(const std::vector<TSoundRecord>& sounds) override;
    bool Play(int sound) override;
    bool Restart(int sound) override;
    bool Stop(int sound) override;

  private:
    static void Fill(void* self, std::uint8_t* stream, int bytes);
    template <class Change>
    void Locked(Change&& change);
    void StopConverting();

    std::uint32_t device_ = 0;
    Mixer mixer_;
    std::thread converter_;
    std::atomic<bool> stopConverting_{false};
};

}  // namespace plimbo::platform
