// The sounds made playable, each with its own position, playing flag and left and right
// gains, mixed together on demand. A sound of 16-bit samples at the mixing rate or half of it,
// mono or stereo, plays straight from the library's record (a long one from its head in memory
// and then from its stream, read ahead from the library file); any other is converted once to
// the mixing format.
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

// The end of the mix: a soft-knee peak limiter, so that overlapping sounds never reach full
// scale. The game's sounds peak at -1 dBFS or below, under the threshold, so a lone sound
// passes bit for bit (the master gain is 1: the headroom is the 1 dB the sounds leave).
// Where the sum goes past the threshold, the gain falls at once on that frame, just enough to
// bend the peak under the ceiling, holds for a moment and comes back smoothly.
struct Limiter {
    // Sample values of the mix, in 16-bit steps.
    static constexpr float kThreshold = 29491.0f;      // 0.9 of full scale, -0.92 dBFS
    static constexpr float kCeiling = 32000.0f;        // never reached, however many sounds add up
    static constexpr int kHoldFrames = kMixRate / 50;  // 20 ms: longer than a bass wave
    static constexpr float kReleaseSeconds = 0.1f;     // time constant of the recovery

    // Limits interleaved stereo frames in place.
    void Apply(float* stereo, std::size_t frames);

    float envelope = 0;  // the peak it follows; at or under the threshold: not limiting
    int hold = 0;        // frames left before the envelope falls
};

struct Voice {
    // Samples converted to the mixing format: left, right, left, right ...
    std::vector<std::int16_t> samples;
    // Or, when it holds any, the library's record played as it stands: little-endian 16-bit
    // samples in `channels` channels (mono is heard on both sides), at the mixing rate or, with
    // `halfRate`, at half of it (every frame is heard twice as long; the frame between two is
    // interpolated by a half-band filter).
    TSoundData record;
    // With a stream, `record` holds only the sound's head, and the stream the rest.
    std::shared_ptr<SoundStream> stream;
    std::uint16_t channels = 2;
    bool halfRate = false;

    std::size_t position = 0;  // frames played, at the mixing rate
    bool playing = false;
    // The samples are there; until then the voice keeps its cues but sounds nothing.
    bool ready = true;
    float left = 1.0f;
    float right = 1.0f;

    // Its length in frames at the mixing rate.
    std::size_t Frames() const;
};

// Converted to the mixing format, all the sounds of a library together may take this much,
// and converting one may need no more room than this: 256 MiB holds 25 minutes at the
// mixing rate, while a tiny sound at 1 Hz would otherwise grow 176,400 times.
inline constexpr std::size_t kConvertedBudget = std::size_t{256} << 20;  // bytes

// 8- or 16-bit PCM in one or two channels, at a sensible rate.
bool Playable(const TSoundFormat& format);
// 16-bit PCM in one or two channels at the mixing rate or half of it: played as it stands,
// with no copy.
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
    // Adds `frames` frames of a voice's record from frame `position` of the mix on into `sum`
    // with its gains; the record's frames from `first` on lie at `bytes`.
    static void AddRecord(const Voice& voice, const std::uint8_t* bytes, std::size_t first,
                          std::size_t position, std::size_t frames, float* sum);
    // The same for a voice with a stream, a chunk at a time: the frames each chunk needs,
    // gathered from the head and the stream into window_.
    void AddStreamed(Voice& voice, std::size_t frames);

    // A chunk of the mix: its frames of a streamed sound, with the filter's reach on both
    // sides, fit in window_ and in any stream's ring (half a second).
    static constexpr std::size_t kChunkFrames = 1024;
    static constexpr std::size_t kWindowBytes = (kChunkFrames + 64) * 2 * sizeof(std::int16_t);

    std::vector<Voice> voices_;
    std::vector<float> sum_;
    std::array<std::uint8_t, kWindowBytes> window_{};
    Limiter limiter_;
};

}  // namespace plimbo::platform
