// The game's sounds on the default SDL audio device, opened once the first frame is on the
// screen (a sound server takes milliseconds to answer): cues before it take effect once it
// is open. Without a device (no sound card) the sounds are still checked and every cue does
// nothing, so the game runs silent.
// Sounds of 16-bit samples at 44,100 Hz play straight from the library's records:
// a long one from the head its record holds, and then from the library file, read ahead on a
// feeder thread. Any other is converted to the mixing format on a worker thread, so that
// start-up does not wait for it; a cue given before its sound is converted takes effect once
// it is.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mix/mixer.h"
#include "mix/sound_stream.h"
#include "sound/audio.h"

namespace plimbo::platform {

class SdlAudio final : public TAudioBackend {
  public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device and starts playing; needs SDL's audio subsystem. Without one, the
    // sounds are let go and every cue does nothing from then on.
    void Open();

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
    bool opened_ = false;  // Open has been tried
    // Raised by the mix and the cues when a stream has room to read into.
    mix::FeedSignal feedSignal_;
    // Guards the mixer between the game's thread, the converting thread and the device's; the
    // feeder never takes it.
    std::mutex mutex_;
    mix::Mixer mixer_;
    std::unique_ptr<mix::SoundFeeder> feeder_;
    std::thread converter_;
    std::atomic<bool> stopConverting_{false};
};

}  // namespace plimbo::platform
