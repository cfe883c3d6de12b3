// The sounds made playable, mixed together on demand: every playing voice added up with its
// gains, through the limiter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "mix/limiter.h"
#include "mix/voice.h"

namespace plimbo::mix {

// Not thread-safe: the audio device's lock guards it.
class Mixer {
  public:
    // Gives back the voices it replaces, for the caller to let go of once it has let go of the
    // device's lock: a library's sounds are megabytes to free, and the device's thread waits
    // on that lock.
    std::vector<Voice> SetVoices(std::vector<Voice> voices) {
        return std::exchange(voices_, std::move(voices));
    }
    // Makes room for buffers of up to `frames` frames, so that Mix never allocates: before the
    // device starts.
    void Reserve(std::size_t frames);
    const std::vector<Voice>& Voices() const { return voices_; }
    // Gives a pending voice its samples; it goes on from its cues so far.
    void Install(int sound, std::vector<std::int16_t> samples);

    // Numbers the library does not hold are ignored.
    void Play(int sound);     // from where it stopped; from the start once played out
    void Restart(int sound);  // rewind and play
    void Stop(int sound);     // the position stays

    // Writes `frames` frames of every playing voice added together, through the limiter.
    void Mix(std::int16_t* out, std::size_t frames);

  private:
    Voice* Find(int sound);
    // The voice starts from its first frame.
    static void Rewind(Voice& voice);
    // Adds `frames` frames of a voice's record from frame `position` on into `sum` with its
    // gains; the record's frames from `position` on lie at `bytes`.
    static void AddRecord(const Voice& voice, const std::uint8_t* bytes, std::size_t frames,
                          float* sum);
    // The same for a voice with a stream, a chunk at a time: the frames each chunk needs,
    // gathered from the head and the stream into window_.
    void AddStreamed(Voice& voice, std::size_t frames);

    // A chunk of the mix: its frames of a streamed sound fit in window_ and in any stream's
    // ring (half a second).
    static constexpr std::size_t kChunkFrames = 1024;
    static constexpr std::size_t kWindowBytes = kChunkFrames * 2 * sizeof(std::int16_t);

    std::vector<Voice> voices_;
    std::vector<float> sum_;
    std::array<std::uint8_t, kWindowBytes> window_{};
    Limiter limiter_;
};

}  // namespace plimbo::mix
