// The game's mixed sounds (mix/mixed_sounds.h) on the default SDL audio device, opened once
// the first frame is on the screen (a sound server takes milliseconds to answer): cues before
// it take effect once it is open. Without a device (no sound card) the sounds are still
// checked and every cue does nothing, so the game runs silent. Sounds of other formats than
// the mix's are converted by SDL (conversion.h).
#pragma once

#include <cstdint>

#include "mix/mixed_sounds.h"
#include "sound/audio.h"

namespace plimbo::platform {

class SdlAudio {
  public:
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device and starts playing; needs SDL's audio subsystem. Without one, the
    // sounds are let go and every cue does nothing from then on.
    void Open();
    // The back-end of the game's cues: the mixed sounds that the device plays.
    mix::MixedSounds& Sounds() { return sounds_; }

  private:
    static void Fill(void* self, std::uint8_t* stream, int bytes);

    mix::MixedSounds sounds_;
    std::uint32_t device_ = 0;
    bool opened_ = false;  // Open has been tried
};

}  // namespace plimbo::platform
