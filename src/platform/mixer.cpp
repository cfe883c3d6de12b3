#include "platform/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "sound/kaiser.h"

namespace plimbo::platform {

float GainOf(std::int32_t centibels) {
    if (centibels <= -10000) return 0.0f;
    return static_cast<float>(std::pow(10.0, std::min(centibels, 0) / 2000.0));
}

bool Playable(const TSoundFormat& f) {
    return f.FormatTag == 1 && (f.Channels == 1 || f.Channels == 2) &&
           (f.BitsPerSample == 8 || f.BitsPerSample == 16) && f.SamplesPerSec > 0 &&
           f.SamplesPerSec <= 384000;
}

bool PlaysAsItStands(const TSoundFormat& f) {
    return f.FormatTag == 1 && (f.Channels == 1 || f.Channels == 2) && f.BitsPerSample == 16 &&
           (f.SamplesPerSec == kMixRate || f.SamplesPerSec * 2 == kMixRate);
}

std::size_t Voice::Frames() const {
    if (record.empty() && !stream) return samples.size() / kMixChannels;
    const std::size_t bytes = record.size() + (stream ? stream->Size() : 0);
    const std::size_t own = bytes / (sizeof(std::int16_t) * channels);
    return halfRate ? 2 * own : own;
}

Voice PendingVoice(const TSoundRecord& sound) {
    Voice voice;
    voice.ready = false;
    // Pan lowers only the far side.
    const std::int32_t pan = std::clamp(sound.Pan, -10000, 10000);
    const float volume = GainOf(sound.Volume);
    voice.left = volume * GainOf(std::min(0, -pan));
    voice.right = volume * GainOf(std::min(0, pan));
    return voice;
}

namespace {

// A size in mebibytes for a message, rounded up.
std::string Mebibytes(std::size_t bytes) {
    return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MiB";
}

// "format tag 1, 8-bit mono at 11025 Hz", for the messages.
std::string FormatText(const TSoundFormat& f) {
    const std::string channels = f.Channels == 1   ? "mono"
                                 : f.Channels == 2 ? "stereo"
                                                   : std::to_string(f.Channels) + " channels";
    return "format tag " + std::to_string(f.FormatTag) + ", " + std::to_string(f.BitsPerSample) +
           "-bit " + channels + " at " + std::to_string(f.SamplesPerSec) + " Hz";
}

// SDL's converter from the sound's format to the mixing format; false when it has none.
bool BuildConverter(const TSoundFormat& f, SDL_AudioCVT& cvt) {
    const SDL_AudioFormat from = f.BitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    return SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(f.Channels),
                             static_cast<int>(f.SamplesPerSec), AUDIO_S16SYS, kMixChannels,
                             kMixRate) >= 0;
}

// The sample bytes that are converted: whole frames only; a cut-off last frame is dropped.
std::size_t WholeFrameBytes(const TSoundRecord& sound) {
    const TSoundFormat& f = sound.Format;
    const std::size_t frameBytes = std::size_t{f.Channels} * (f.BitsPerSample / 8u);
    return sound.Size() / frameBytes * frameBytes;
}

// What converting one sound to the mixing format takes, worked out before any of it is done.
struct ConversionPlan {
    std::size_t sampleBytes = 0;  // the converted samples
    std::size_t roomBytes = 0;    // SDL's buffer to convert them in, larger than they are
    std::string refusal;          // why the sound cannot be converted; empty when it can
};

ConversionPlan Plan(const TSoundRecord& sound, SDL_AudioCVT& cvt, std::size_t room) {
    ConversionPlan plan;
    const TSoundFormat& f = sound.Format;
    if (!Playable(f)) {
        plan.refusal =
            FormatText(f) + " is not 8- or 16-bit PCM in one or two channels at 1 to 384000 Hz";
        return plan;
    }
    if (!BuildConverter(f, cvt)) {
        plan.refusal = FormatText(f) + " cannot be converted: " + SDL_GetError();
        return plan;
    }
    const std::size_t bytes = WholeFrameBytes(sound);
    plan.roomBytes = bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult));
    plan.sampleBytes =
        cvt.needed != 0
            ? static_cast<std::size_t>(std::ceil(static_cast<double>(bytes) * cvt.len_ratio))
            : bytes;
    // SDL takes the buffer's length as an int.
    if (plan.roomBytes > room || plan.roomBytes > static_cast<std::size_t>(INT32_MAX)) {
        plan.refusal = FormatText(f) + ": converting it needs " + Mebibytes(plan.roomBytes) +
                       ", more than the " + Mebibytes(room) + " allowed";
    }
    return plan;
}

}  // namespace

std::string LibraryRefusal(const std::vector<TSoundRecord>& sounds) {
    std::size_t total = 0;
    for (std::size_t k = 0; k < sounds.size(); ++k) {
        SDL_AudioCVT cvt;
        const ConversionPlan plan = Plan(sounds[k], cvt, kConvertedBudget);
        const std::string sound = "sound " + std::to_string(k) + ": ";
        if (!plan.refusal.empty()) return sound + plan.refusal;
        total += plan.sampleBytes;
        if (total > kConvertedBudget) {
            return sound + "the sounds up to this one take " + Mebibytes(total) +
                   " once converted, more than the " + Mebibytes(kConvertedBudget) +
                   " all may take";
        }
    }
    return {};
}

std::optional<std::vector<std::int16_t>> ConvertSamples(const TSoundRecord& sound,
                                                        std::string& refusal, std::size_t room) {
    SDL_AudioCVT cvt;
    const ConversionPlan plan = Plan(sound, cvt, room);
    refusal = plan.refusal;
    if (!refusal.empty()) return std::nullopt;
    const std::size_t bytes = WholeFrameBytes(sound);
    std::vector<std::int16_t> samples;
    if (bytes == 0) return samples;
    std::unique_ptr<Uint8, decltype(&SDL_free)> buffer(
        static_cast<Uint8*>(SDL_malloc(plan.roomBytes)), &SDL_free);
    if (!buffer) {
        refusal = "no memory to convert it in (" + Mebibytes(plan.roomBytes) + ")";
        return std::nullopt;
    }
    // A sound read from a file is read whole now: its converted samples are held anyway.
    std::memcpy(buffer.get(), ReadSamples(sound).data(), bytes);
    cvt.len = static_cast<int>(bytes);
    cvt.buf = buffer.get();
    if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) < 0) {
        refusal = std::string("SDL_ConvertAudio: ") + SDL_GetError();
        return std::nullopt;
    }
    const std::size_t converted = cvt.needed != 0 ? static_cast<std::size_t>(cvt.len_cvt) : bytes;
    // A few bytes at a high rate may make less than one frame.
    samples.resize(converted / sizeof(std::int16_t) / kMixChannels * kMixChannels);
    if (!samples.empty()) {
        std::memcpy(samples.data(), buffer.get(), samples.size() * sizeof(std::int16_t));
    }
    return samples;
}

Voice RecordVoice(const TSoundRecord& sound, FeedSignal* signal) {
    Voice voice = PendingVoice(sound);
    voice.record = sound.Data;
    voice.channels = sound.Format.Channels;
    voice.halfRate = sound.Format.SamplesPerSec != kMixRate;
    voice.ready = true;
    if (!sound.Rest.empty()) {
        const std::size_t frames =
            (sound.Format.SamplesPerSec + kReadAheadsPerSecond - 1) / kReadAheadsPerSecond;
        voice.stream = std::make_shared<SoundStream>(
            sound.Rest, frames * sizeof(std::int16_t) * voice.channels, signal);
    }
    return voice;
}

Voice* Mixer::Find(int sound) {
    if (sound < 0 || sound >= static_cast<int>(voices_.size())) return nullptr;
    return &voices_[static_cast<std::size_t>(sound)];
}

void Mixer::Install(int sound, std::vector<std::int16_t> samples) {
    Voice* voice = Find(sound);
    if (voice == nullptr) return;
    voice->samples = std::move(samples);
    voice->ready = true;
    if (voice->position >= voice->Frames()) voice->playing = false;
}

void Mixer::Rewind(Voice& voice) {
    voice.position = 0;
    if (voice.stream) voice.stream->Rewind();
}

void Mixer::Play(int sound) {
    Voice* voice = Find(sound);
    if (voice == nullptr || voice->playing) return;
    if (!voice->ready) {
        voice->playing = true;
        return;
    }
    if (voice->position >= voice->Frames()) Rewind(*voice);
    voice->playing = voice->Frames() > 0;
    if (voice->stream) voice->stream->Want();
}

void Mixer::Restart(int sound) {
    Voice* voice = Find(sound);
    if (voice == nullptr) return;
    Rewind(*voice);
    voice->playing = !voice->ready || voice->Frames() > 0;
    if (voice->stream) voice->stream->Want();
}

void Mixer::Stop(int sound) {
    if (Voice* voice = Find(sound)) voice->playing = false;
}

void Limiter::Apply(float* stereo, std::size_t frames) {
    const std::size_t count = frames * kMixChannels;
    float loudest = 0;
    for (std::size_t k = 0; k < count; ++k)
        loudest = std::max(loudest, std::abs(stereo[k]));
    // Not limiting, and nothing to limit: the samples stay as they are. (Below the threshold
    // the envelope's exact value does not matter: the next peak past it sets it afresh.)
    if (envelope <= kThreshold && loudest <= kThreshold) return;

    static const float release = std::exp(-1.0f / (kReleaseSeconds * kMixRate));
    constexpr float knee = kCeiling - kThreshold;
    for (std::size_t k = 0; k < frames; ++k) {
        float* frame = stereo + k * kMixChannels;
        const float peak = std::max(std::abs(frame[0]), std::abs(frame[1]));
        if (peak >= envelope) {
            envelope = peak;
            hold = kHoldFrames;
        } else if (hold > 0) {
            --hold;
        } else {
            envelope *= release;
        }
        if (envelope <= kThreshold) continue;
        // Past the threshold the peak bends towards the ceiling: slope 1 at the knee, flat at
        // the top, so a small excess is barely touched and a huge one stays under the ceiling.
        const float over = envelope - kThreshold;
        const float gain = (kThreshold + knee * over / (knee + over)) / envelope;
        frame[0] *= gain;
        frame[1] *= gain;
    }
}

namespace {

// Sample `k` of little-endian 16-bit samples.
inline float At(const std::uint8_t* bytes, std::size_t k) {
    std::uint16_t bits = 0;
    std::memcpy(&bits, bytes + 2 * k, sizeof bits);  // one load
    if constexpr (std::endian::native == std::endian::big) {
        bits = static_cast<std::uint16_t>(bits << 8 | bits >> 8);
    }
    return static_cast<float>(static_cast<std::int16_t>(bits));
}

// The half-band filter that puts a frame between two of a sound at half the mixing rate: tap t
// weighs the frames t before the gap and t after it alike. A windowed sinc (Kaiser, beta 8):
// the sound's own band up to 9 kHz passes within 0.001 dB (9.5 kHz: -0.02 dB), and its mirror
// image above 13 kHz is more than 80 dB down.
constexpr std::size_t kHalfBandTaps = 16;
struct HalfBand {
    float taps[kHalfBandTaps];
    HalfBand() {
        constexpr double kBeta = 8.0;
        constexpr double kPi = 3.14159265358979323846;
        constexpr double half = kHalfBandTaps;  // the window's half-width, in frames
        double total = 0;
        double raw[kHalfBandTaps];
        for (std::size_t t = 0; t < kHalfBandTaps; ++t) {
            const double x = static_cast<double>(t) + 0.5;  // from the gap's middle
            const double r = x / half;
            raw[t] = std::sin(kPi * x) / (kPi * x) * KaiserWindow(r, kBeta);
            total += 2 * raw[t];
        }
        for (std::size_t t = 0; t < kHalfBandTaps; ++t)  // a constant stays constant
            taps[t] = static_cast<float>(raw[t] / total);
    }
};
const HalfBand kHalfBand;

// Adds `n` frames, from frame `position` of the mix on, of a sound of `frames` frames in
// `kChannels` channels at half the mixing rate: frame j of the mix is the sound's frame j / 2
// when j is even; when odd, it lies between that frame and the next, and the frames around
// the gap make it (silence beyond the ends). The sound's frames from `first` on lie at `bytes`.
template <std::size_t kChannels>
void AddHalfRate(const std::uint8_t* bytes, std::size_t first, std::size_t frames,
                 std::size_t position, std::size_t n, float left, float right, float* sum) {
    const auto sample = [bytes, first](std::size_t frame, std::size_t side) {
        return At(bytes, (frame - first) * kChannels + side);
    };
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t j = position + k;
        const std::size_t before = j / 2;
        float sides[kChannels];
        if (j % 2 == 0) {
            for (std::size_t c = 0; c < kChannels; ++c)
                sides[c] = sample(before, c);
        } else if (before + 1 >= kHalfBandTaps && before + kHalfBandTaps < frames) {
            // Four sums taken side by side: one running sum would wait on every addition.
            constexpr std::size_t kSums = 4;
            float sums[kChannels][kSums] = {};
            for (std::size_t t = 0; t < kHalfBandTaps; t += kSums) {
                for (std::size_t u = 0; u < kSums; ++u) {
                    for (std::size_t c = 0; c < kChannels; ++c) {
                        sums[c][u] += kHalfBand.taps[t + u] *
                                      (sample(before - t - u, c) + sample(before + 1 + t + u, c));
                    }
                }
            }
            for (std::size_t c = 0; c < kChannels; ++c)
                sides[c] = (sums[c][0] + sums[c][1]) + (sums[c][2] + sums[c][3]);
        } else {
            for (std::size_t c = 0; c < kChannels; ++c) {
                float s = 0;
                for (std::size_t t = 0; t < kHalfBandTaps; ++t) {
                    if (before >= t) s += kHalfBand.taps[t] * sample(before - t, c);
                    if (before + 1 + t < frames) s += kHalfBand.taps[t] * sample(before + 1 + t, c);
                }
                sides[c] = s;
            }
        }
        sum[2 * k] += sides[0] * left;
        sum[2 * k + 1] += sides[kChannels - 1] * right;
    }
}

// The frames of a voice's record, from `first` up to `end`, that mixing `n` frames from
// `position` on reads: at half the mixing rate, the filter's taps reach on both sides.
struct Reach {
    std::size_t first, end;
};
Reach ReachOf(const Voice& voice, std::size_t position, std::size_t n) {
    const std::size_t frames = voice.halfRate ? voice.Frames() / 2 : voice.Frames();
    if (!voice.halfRate) return {position, std::min(frames, position + n)};
    const std::size_t before = position / 2;
    const std::size_t last = (position + n - 1) / 2;
    return {before >= kHalfBandTaps - 1 ? before - (kHalfBandTaps - 1) : 0,
            std::min(frames, last + kHalfBandTaps + 1)};
}

}  // namespace

void Mixer::AddRecord(const Voice& voice, const std::uint8_t* bytes, std::size_t first,
                      std::size_t position, std::size_t n, float* sum) {
    const float left = voice.left;
    const float right = voice.right;
    const std::size_t channels = voice.channels;
    if (!voice.halfRate) {
        const std::size_t at = (position - first) * channels;
        if (channels == 1) {
            for (std::size_t k = 0; k < n; ++k) {
                const float s = At(bytes, at + k);
                sum[2 * k] += s * left;
                sum[2 * k + 1] += s * right;
            }
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                sum[2 * k] += At(bytes, at + 2 * k) * left;
                sum[2 * k + 1] += At(bytes, at + 2 * k + 1) * right;
            }
        }
        return;
    }
    const std::size_t frames = voice.Frames() / 2;
    if (channels == 1) {
        AddHalfRate<1>(bytes, first, frames, position, n, left, right, sum);
    } else {
        AddHalfRate<2>(bytes, first, frames, position, n, left, right, sum);
    }
}

void Mixer::AddStreamed(Voice& voice, std::size_t n) {
    const std::size_t frameBytes = sizeof(std::int16_t) * voice.channels;
    const std::size_t head = voice.record.size();
    for (std::size_t done = 0; done < n;) {
        const std::size_t chunk = std::min(n - done, kChunkFrames);
        const std::size_t position = voice.position + done;
        const Reach reach = ReachOf(voice, position, chunk);
        const std::size_t from = reach.first * frameBytes;
        const std::size_t to = reach.end * frameBytes;
        const std::size_t fromHead = from < head ? std::min(to, head) - from : 0;
        if (fromHead > 0) std::memcpy(window_.data(), voice.record.data() + from, fromHead);
        if (from + fromHead < to) {
            voice.stream->Take(from + fromHead - head, to - from - fromHead,
                               window_.data() + fromHead);
        }
        AddRecord(voice, window_.data(), reach.first, position, chunk,
                  sum_.data() + kMixChannels * done);
        done += chunk;
        // What lies before the next chunk's reach is played.
        const std::size_t next = ReachOf(voice, voice.position + done, 1).first * frameBytes;
        if (next > head) voice.stream->Release(next - head);
    }
}

void Mixer::Mix(std::int16_t* out, std::size_t frames) {
    const std::size_t count = frames * kMixChannels;
    sum_.assign(count, 0.0f);
    for (Voice& voice : voices_) {
        if (!voice.playing || !voice.ready) continue;
        const std::size_t n = std::min(frames, voice.Frames() - voice.position);
        if (voice.stream) {
            AddStreamed(voice, n);
        } else if (!voice.record.empty()) {
            AddRecord(voice, voice.record.data(), 0, voice.position, n, sum_.data());
        } else {
            const std::int16_t* from = voice.samples.data() + voice.position * kMixChannels;
            const float left = voice.left;
            const float right = voice.right;
            for (std::size_t k = 0; k < n; ++k) {
                sum_[2 * k] += static_cast<float>(from[2 * k]) * left;
                sum_[2 * k + 1] += static_cast<float>(from[2 * k + 1]) * right;
            }
        }
        voice.position += n;
        if (voice.position >= voice.Frames()) voice.playing = false;
    }
    limiter_.Apply(sum_.data(), frames);
    // The limiter keeps every sum within 16 bits. Rounded half away from zero by hand:
    // std::lrint is a library call per sample, this is a few vector instructions.
    for (std::size_t k = 0; k < count; ++k) {
        const float s = sum_[k];
        out[k] = static_cast<std::int16_t>(s + (s < 0 ? -0.5f : 0.5f));
    }
}

}  // namespace plimbo::platform
