// The sounds made playable, each with its own position, playing flag and left and right
// gains, mixed together on demand. A sound of 16-bit samples at the mixing rate, mono or
// stereo, plays straight from the library's record (a long one from its head in memory and
// then from its stream, read ahead from the library file); any other is converted once to the
// mixing format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound_stream.h"
#include "sound/sound_library.h"

namespace plimbo::platform {

// The mixing format: 44.1 kHz, signed 16-bit, stereo, interleaved.
inline constexpr int kMixRate = 44100;
inline constexpr int kMixChannels = 2;

// Gain of a level in hundredths of a decibel: 0 at -10000 and below, 1 at 0.
float GainOf(std::int32_t centibels);

// The end of the mix: a limiter that looks ahead, on the true peak. The mix leaves it
// kDelayFrames late (1.4 ms); in that time it sees each peak coming, the peaks between the
// samples too (found at four times the rate), and brings the gain down smoothly before it, so
// that however many sounds overlap, the output's true peak stays under -1 dBTP. Where nothing
// passes the threshold, the mix comes out as it went in, bit for bit: the game's sounds are
// made with their true peaks under it, so a lone sound plays exactly as recorded.
class Limiter {
  public:
    // Levels of the mix in 16-bit steps, against full scale at 32768.
    static constexpr float kThreshold = 28870.0f;  // -1.1 dBTP: it acts on peaks above this
    static constexpr float kTarget = 28212.0f;     // -1.3 dBTP: and brings them down to this
    // The frames on each side of a gap that the filter finding the peak in it weighs.
    static constexpr int kReach = 8;
    // The gain falls over this many frames before a peak, and is down already for as many
    // frames on either side of it, since the filter weighs those too.
    static constexpr int kFallFrames = 48;
    static constexpr int kMarginFrames = kReach;
    static constexpr int kDelayFrames = kFallFrames + kMarginFrames + kReach - 1;
    static constexpr int kHoldFrames = kMixRate / 50;  // 20 ms: longer than a bass wave
    static constexpr float kReleaseSeconds = 0.1f;     // time constant of the recovery

    Limiter();
    // Takes interleaved stereo frames and gives back in their place the frames that left
    // kDelayFrames earlier, limited.
    void Apply(float* stereo, std::size_t frames);
    // The gain is below 1, or a peak past the threshold is on its way.
    bool Limiting() const { return envelope_ < 1 || unity_ < kFallFrames || lowEnd_ != lowFirst_; }

  private:
    // Works out needs_: for each new frame, the gain its peak needs, the peak the loudest
    // of the frame and the values at the quarters up to the next; 1 for a peak at or under
    // the threshold. Whether any frame needs less.
    bool FindPeaks(std::size_t frames);

    static constexpr std::size_t kHistory = kDelayFrames + kReach;  // frames kept between calls
    static constexpr std::size_t kLowWindow = kFallFrames + 2 * kMarginFrames;
    static constexpr std::size_t kChunk = 8;  // frames whose peaks are looked for together

    // The interpolating filter: for each quarter between two frames, its taps over the
    // frames from kReach - 1 before the gap to kReach after.
    std::array<std::array<float, 2 * kReach>, 3> taps_{};
    float reach_ = 0;  // the taps added up without their signs, at the quarter with most
    float bend_ = 0;   // the taps weighed by their bend distance, at the quarter with most

    std::vector<float> left_, right_;  // the last kHistory frames, then the new ones
    std::vector<float> needs_;         // of the new frames
    // For the groups of kChunk frames that the new frames' gaps weigh: each one's loudest
    // frame and largest second difference.
    std::vector<float> groupPeak_, groupBend_;
    // The gains that the peaks of the last kLowWindow frames need, for the frames (counted
    // from the start) where they fall: each higher than the one before it, so the front is
    // the lowest.
    struct Need {
        std::uint64_t frame;
        float gain;
    };
    static constexpr std::size_t kLowRing = 128;  // more than kLowWindow + 1
    std::array<Need, kLowRing> low_{};
    std::size_t lowFirst_ = 0, lowEnd_ = 0;  // counted on; the queue is low_[first .. end)
    std::uint64_t frames_ = 0;               // frames taken so far
    double envelope_ = 1;                    // the gain before smoothing
    int hold_ = 0;                           // frames left before it recovers
    // The last kFallFrames gains before smoothing, their sum and how many of them are 1.
    std::array<double, kFallFrames> recent_{};
    std::size_t oldest_ = 0;  // the oldest of them
    double sum_ = kFallFrames;
    int unity_ = kFallFrames;
};

struct Voice {
    // Samples converted to the mixing format: left, right, left, right ...
    std::vector<std::int16_t> samples;
    // Or, when it holds any, the library's record played as it stands: little-endian 16-bit
    // samples in `channels` channels (mono is heard on both sides), at the mixing rate.
    TSoundData record;
    // With a stream, `record` holds only the sound's head, and the stream the rest.
    std::shared_ptr<SoundStream> stream;
    std::uint16_t channels = 2;

    std::size_t position = 0;  // frames played, at the mixing rate
    bool playing = false;
    // The samples are there; until then the voice keeps its cues but sounds nothing.
    bool ready = true;
    float left = 1.0f;
    float right = 1.0f;

    // Its length in frames.
    std::size_t Frames() const;
};

// Converted to the mixing format, all the sounds of a library together may take this much,
// and converting one may need no more room than this: 256 MiB holds 25 minutes at the
// mixing rate, while a tiny sound at 1 Hz would otherwise grow 176,400 times.
inline constexpr std::size_t kConvertedBudget = std::size_t{256} << 20;  // bytes

// 8- or 16-bit PCM in one or two channels, at a sensible rate.
bool Playable(const TSoundFormat& format);
// 16-bit PCM in one or two channels at the mixing rate: played as it stands, with no copy.
bool PlaysAsItStands(const TSoundFormat& format);

// Why the sounds cannot all be converted, as "sound K: <reason>" for the first one that
// cannot (its format, or past kConvertedBudget); empty when they can.
std::string LibraryRefusal(const std::vector<TSoundRecord>& sounds);

// The gains of a sound's pan and volume, with no samples yet (not ready).
Voice PendingVoice(const TSoundRecord& sound);
// A streamed sound's ring holds half a second of what follows its head. The feeder is raised
// when half of it is free, so it wakes four times a second for the music and has a quarter of
// a second to answer (as long as a head plays after a rewind).
inline constexpr std::uint32_t kReadAheadsPerSecond = 2;

// A ready voice that plays the record's own samples; for a sound that PlaysAsItStands. A record
// with bytes left in the file streams them, and `signal` wakes its feeder.
Voice RecordVoice(const TSoundRecord& sound, FeedSignal* signal = nullptr);
// A sound's samples in the mixing format; nullopt, with the reason in `refusal`, when it is
// not playable, its conversion needs more room than `room` bytes, or the conversion fails.
std::optional<std::vector<std::int16_t>> ConvertSamples(const TSoundRecord& sound,
                                                        std::string& refusal,
                                                        std::size_t room = kConvertedBudget);

// Not thread-safe: the audio device's lock guards it.
class Mixer {
  public:
    void SetVoices(std::vector<Voice> voices) { voices_ = std::move(voices); }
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

}  // namespace plimbo::platform
