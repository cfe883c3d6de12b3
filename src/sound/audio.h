// Numbered sound cues over an audio back-end. The back-end plays numbered sounds and knows
// nothing of the game; numbers it does not hold are ignored, never an error.
#pragma once

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "sound/cues.h"
#include "sound/sound_library.h"

namespace plimbo {

class TAudioBackend {
  public:
    virtual ~TAudioBackend() = default;
    // Makes one playable sound per library sound, in order, throwing away the old ones.
    // False when the device refuses a sound.
    virtual bool Prepare(const std::vector<TSoundRecord>& sounds) = 0;
    // From the current position; a playing sound goes on, one played to its end starts
    // again. False on a device error.
    virtual bool Play(int sound) = 0;
    virtual bool Restart(int sound) = 0;  // stop, rewind, play
    virtual bool Stop(int sound) = 0;     // the position stays where it stopped
};

// The game's sound component: every sound the game makes goes through its three cues.
class TDGCAudio {
  public:
    explicit TDGCAudio(TAudioBackend& backend) : backend_(backend) {}

    // Makes the library's sounds playable. False when the device refuses one.
    [[nodiscard]] bool SetSoundLibrary(const TDGCSoundLib& library);
    // A library has been made playable.
    bool Ready() const { return ready_; }

    // Each returns false on a device error. The game names its cues; a number the library
    // does not hold is passed on all the same, and the back-end ignores it.
    bool PlayCue(TCue cue) { return PlayCue(SoundOf(cue)); }
    bool RestartCue(TCue cue) { return RestartCue(SoundOf(cue)); }
    bool StopCue(TCue cue) { return StopCue(SoundOf(cue)); }
    bool PlayCue(int sound) { return backend_.Play(sound); }
    bool RestartCue(int sound) { return backend_.Restart(sound); }
    bool StopCue(int sound) { return backend_.Stop(sound); }

  private:
    TAudioBackend& backend_;
    bool ready_ = false;
};

// Accepts every sound and tells of each cue ("play", "restart", "stop"); numbers the library
// does not hold are told too, and do nothing. Told of nothing, it is a silent device.
class TRecordingAudio : public TAudioBackend {
  public:
    bool Prepare(const std::vector<TSoundRecord>&) override { return true; }
    bool Play(int sound) override { return Tell("play", sound); }
    bool Restart(int sound) override { return Tell("restart", sound); }
    bool Stop(int sound) override { return Tell("stop", sound); }

    // From now on every cue of this sound fails after it is told, as a device's does when it
    // has gone away.
    void FailSound(int sound) { failing_.push_back(sound); }

    std::function<void(std::string_view operation, int sound)> onCue;

  private:
    bool Tell(std::string_view operation, int sound) {
        if (onCue) onCue(operation, sound);
        return std::find(failing_.begin(), failing_.end(), sound) == failing_.end();
    }

    std::vector<int> failing_;
};

}  // namespace plimbo
