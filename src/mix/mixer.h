// The sounds made playable, mixed together on demand: every playing voice added up with its
// gains, through the limiter.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "mix/limiter.h"
#include "mix/voice.h"

namespace plimbo::mix {

// A cue the mix carries out at a frame of the buffer it is mixing, so that it is heard where
// its key fell and not at the buffer's start.
struct TimedCue {
    enum class Kind { kPlay, kRestart, kStop };
    std::size_t frame;  // from the buffer's first frame
    Kind kind;
    int sound;
};

// Not thread-safe: the audio device's lock guards it.
class Mixer {
  public:
    Mixer();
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

    // Numbers the library does not hold are ignored. They take effect at the next frame mixed.
    // What stops or starts again mid-sound is faded out over kFadeFrames in a tail of its own,
    // and a sound that goes on from where it stopped is faded in, so that no cue clicks.
    void Play(int sound);     // from where it stopped; from the start once played out
    void Restart(int sound);  // rewind and play
    void Stop(int sound);     // the position stays
    void Cue(TimedCue::Kind kind, int sound);

    // Writes `frames` frames of every playing voice added together, through the limiter;
    // `cues`, in the order of their frames (each under `frames`), are carried out on the way.
    void Mix(std::int16_t* out, std::size_t frames, std::span<const TimedCue> cues = {});

    // 4 ms: no click, and short enough that a stop still sounds like one.
    static constexpr std::size_t kFadeFrames = 176;
    // The ducked voices' gain while a voice that ducks sounds (-9 dB); it falls to it in 10 ms
    // and comes back in 150 ms once none does.
    static constexpr float kDuckGain = 0.354813f;
    static constexpr float kDuckFall = (1 - kDuckGain) / (kMixRate / 100);
    static constexpr float kDuckRise = (1 - kDuckGain) / (kMixRate * 15 / 100);

  private:
    // What a stopped or rewound voice still had to play, faded out: mixed on by itself.
    struct Tail {
        std::array<float, kFadeFrames * kMixChannels> frames{};
        std::size_t length = 0;  // frames it holds
        std::size_t done = 0;    // frames mixed
    };

    Voice* Find(int sound);
    // The voice starts from its first frame.
    static void Rewind(Voice& voice);
    // The voice's next frames, faded out, go on in a tail of their own; its position stays.
    void LeaveTail(const Voice& voice);
    // Adds the voices and tails into sum_ from frame `from` to frame `to`.
    void MixSpan(std::size_t from, std::size_t to);
    // Adds `frames` frames of a voice's record from frame `position` on into `sum` with its
    // gains; the record's frames from `position` on lie at `bytes`.
    static void AddRecord(const Voice& voice, const std::uint8_t* bytes, std::size_t frames,
                          float* sum);
    // Adds `frames` frames (at most kFadeFrames) of a voice from its position on into `sum`,
    // with its gains; its position stays, and a stream keeps what it read.
    void Peek(const Voice& voice, std::size_t frames, float* sum);
    // Adds `frames` frames of a voice from its position on into `sum`, with its gains, and
    // moves it on: a stream a chunk at a time, the frames each chunk needs gathered from the
    // head and the stream into window_.
    void Add(Voice& voice, std::size_t frames, float* sum);
    void AddStreamed(Voice& voice, std::size_t frames, float* sum);
    // A streamed voice's frames from frame `first` on, at most a chunk of them, gathered into
    // window_ from its head and its stream: where they lie.
    const std::uint8_t* Gather(const Voice& voice, std::size_t first, std::size_t frames);

    // A chunk of the mix: its frames of a streamed sound fit in window_ and in any stream's
    // ring (half a second).
    static constexpr std::size_t kChunkFrames = 1024;
    static constexpr std::size_t kWindowBytes = kChunkFrames * 2 * sizeof(std::int16_t);
    // Tails that sound at once; a new one takes the place of the oldest.
    static constexpr std::size_t kTails = 8;

    std::vector<Voice> voices_;
    std::vector<float> sum_;
    std::array<std::uint8_t, kWindowBytes> window_{};
    std::array<float, kFadeFrames> fade_{};  // falling from 1 to 0; rising read backwards
    std::array<float, kFadeFrames * kMixChannels> faded_{};
    std::array<Tail, kTails> tails_{};
    float duck_ = 1.0f;  // the ducked voices' gain, as the last frame mixed had it
    std::array<float, kChunkFrames> duckGains_{};
    std::array<float, kChunkFrames * kMixChannels> ducked_{};
    std::size_t nextTail_ = 0;
    Limiter limiter_;
};

}  // namespace plimbo::mix
