// The game's sounds as the mix plays them: the back-end of the game's cues, which an audio
// device asks for frames. Sounds of 16-bit samples at 44,100 Hz play straight from the
// library's records: a long one from the head its record holds, and then from the library
// file, read ahead on a feeder thread. Any other is converted to the mixing format by the
// device's converter on a thread of its own ("plimbo-convert"), so that start-up does not wait
// for it; a cue given before its sound is converted takes effect once it is.
//
// Each cue is stamped with the moment it was given, and carried out one buffer's time later,
// at the frame of the buffer where that moment falls: keys pressed at an even pace are heard at
// an even pace, whatever the buffer's size.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "mix/mixer.h"
#include "mix/sound_stream.h"
#include "sound/audio.h"

namespace plimbo::mix {

// How sounds of other formats become the mixing format.
struct Converter {
    // Why the library's sounds cannot all be converted; empty when they can.
    std::function<std::string(const std::vector<TSoundRecord>& sounds)> refusal;
    // A sound's samples in the mixing format; nullopt, with the reason in `refusal`, when it
    // cannot be converted.
    std::function<std::optional<std::vector<std::int16_t>>(const TSoundRecord& sound,
                                                           std::string& refusal)>
        convert;
};

// Nanoseconds on a steady clock.
using Clock = std::function<std::int64_t()>;
std::int64_t SteadyNanoseconds();

class MixedSounds final : public TAudioBackend {
  public:
    explicit MixedSounds(Converter converter, Clock clock = SteadyNanoseconds)
        : converter_(std::move(converter)), clock_(std::move(clock)) {
        pending_.reserve(kMostPending);
        due_.reserve(kMostPending);
    }
    ~MixedSounds() override;
    MixedSounds(const MixedSounds&) = delete;
    MixedSounds& operator=(const MixedSounds&) = delete;

    bool Prepare(const std::vector<TSoundRecord>& sounds) override;
    bool Play(int sound) override;
    bool Restart(int sound) override;
    bool Stop(int sound) override;

    // The next `frames` frames of the mix into `out` (kMixChannels interleaved), with the cues
    // given up to a buffer's time ago at their frames: on the device's thread, each buffer
    // asked for about when the one before it starts to play.
    void Fill(std::int16_t* out, std::size_t frames);
    // There is no device to play on: the sounds are let go, and from now on they are still
    // checked but every cue does nothing, so the game runs silent.
    void GoSilent();
    // Waits until every sound of the library that needs it has been converted (or refused),
    // for a caller that must hear them all from their first frame.
    void AwaitConverted();
    // Makes room for the device's buffers of `frames` frames, before it starts: the mix then
    // never allocates on the device's thread.
    void Reserve(std::size_t frames);

  private:
    template <class Change>
    void Locked(Change&& change);
    void StopConverting();
    void SetVoices(std::vector<Voice> voices);
    void Give(TimedCue::Kind kind, int sound);

    // A cue given and the moment it was given.
    struct Stamped {
        std::int64_t at;
        TimedCue::Kind kind;
        int sound;
    };
    // Cues wait here at most this many; before the device opens, the oldest are carried out
    // at once past that.
    static constexpr std::size_t kMostPending = 256;

    Converter converter_;
    Clock clock_;
    bool silent_ = false;
    // Raised by the mix and the cues when a stream has room to read into.
    FeedSignal feedSignal_;
    // Guards the mixer between the game's thread, the converting thread and the device's; the
    // feeder never takes it.
    std::mutex mutex_;
    Mixer mixer_;
    std::vector<Stamped> pending_;  // in the order given
    std::vector<TimedCue> due_;     // the device's thread's own
    // When the buffer being mixed starts to play, on the cues' clock, give or take the same
    // lag for every buffer; below zero before the first.
    std::int64_t bufferStart_ = -1;
    std::int64_t bufferLength_ = 0;
    std::unique_ptr<SoundFeeder> feeder_;
    std::thread converting_;
    std::atomic<bool> stopConverting_{false};
};

}  // namespace plimbo::mix
