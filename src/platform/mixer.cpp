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
           f.SamplesPerSec == kMixRate;
}

std::size_t Voice::Frames() const {
    if (record.empty() && !stream) return samples.size() / kMixChannels;
    const std::size_t bytes = record.size() + (stream ? stream->Size() : 0);
    return bytes / (sizeof(std::int16_t) * channels);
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

// Eight floats side by side, worked on at once as far as the processor can (GCC's and
// Clang's vector types: one AVX register, two SSE ones, or one after another).
using Lanes = float __attribute__((vector_size(32)));

}  // namespace

Limiter::Limiter() {
    // A windowed sinc (Kaiser, beta 6) of 16 taps for each of the three quarters between two
    // frames: within 0.01 dB of the true value up to 16 kHz.
    constexpr double kBeta = 6.0;
    constexpr double kPi = 3.14159265358979323846;
    for (std::size_t q = 0; q < taps_.size(); ++q) {
        const double at = 0.25 * static_cast<double>(q + 1);  // after the frame before the gap
        double raw[2 * kReach];
        double total = 0;
        for (int t = 0; t < 2 * kReach; ++t) {
            const double x = at - static_cast<double>(t - (kReach - 1));  // from the tap's frame
            raw[t] = std::sin(kPi * x) / (kPi * x) * KaiserWindow(x / (kReach + 0.5), kBeta);
            total += raw[t];
        }
        double reach = 0;
        double bend = 0;
        for (std::size_t t = 0; t < 2 * kReach; ++t) {  // a constant stays constant
            taps_[q][t] = static_cast<float>(raw[t] / total);
            // The tap's distance from the gap's two frames, in the bend bound below.
            const double d = static_cast<double>(t) - (kReach - 1);
            reach += std::abs(taps_[q][t]);
            bend += std::abs(taps_[q][t]) * std::abs(d * (d - 1)) / 2;
        }
        reach_ = std::max(reach_, static_cast<float>(reach));
        bend_ = std::max(bend_, static_cast<float>(bend));
    }
    recent_.fill(1.0);
    // The audio callback, with its buffers of 1024 frames, never allocates.
    for (std::vector<float>* side : {&left_, &right_}) {
        side->reserve(kHistory + 1024 + kChunk);
        side->assign(kHistory, 0.0f);
    }
    needs_.reserve(1024);
    groupPeak_.resize(1024 / kChunk + 3);
    groupBend_.resize(1024 / kChunk + 3);
}

// Where the processor has them, with AVX2's registers of eight floats (chosen when the program
// loads): this is most of the limiter's work when it is at work. Not under ThreadSanitizer,
// whose instrumented chooser would run before its run-time has started.
#if defined(__x86_64__) && defined(__has_attribute) && !defined(__SANITIZE_THREAD__)
#if __has_attribute(target_clones)
__attribute__((target_clones("avx2", "default")))
#endif
#endif
bool Limiter::FindPeaks(std::size_t frames) {
    needs_.assign(frames, 1.0f);
    // The frames that the new gaps' taps weigh, in groups of kChunk: the chunk of gaps from
    // frame kDelayFrames + kChunk * c on weighs groups c to c + 2.
    constexpr std::size_t from = kDelayFrames + 1 - kReach;
    const std::size_t groups = (frames + kChunk - 1) / kChunk + 2;
    const std::size_t end = kHistory + frames;
    if (groupPeak_.size() < groups) {
        groupPeak_.resize(groups);
        groupBend_.resize(groups);
    }
    bool found = false;
    for (const std::vector<float>* side : {&left_, &right_}) {
        const float* x = side->data();
        // Each group's loudest frame, and its largest second difference (how sharply the
        // sound bends there); a group's frames side by side, so that the maxima run in
        // parallel.
        float loudest = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t first = from + kChunk * g;
            float peaks[kChunk] = {};
            float bends[kChunk] = {};
            if (first + kChunk < end) {
                for (std::size_t k = 0; k < kChunk; ++k) {
                    const float* at = x + first + k;
                    peaks[k] = std::abs(at[0]);
                    bends[k] = std::abs(at[1] - 2 * at[0] + at[-1]);
                }
            } else {
                for (std::size_t i = first; i < end; ++i) {
                    peaks[i - first] = std::abs(x[i]);
                    if (i + 1 < end) bends[i - first] = std::abs(x[i + 1] - 2 * x[i] + x[i - 1]);
                }
            }
            float peak = 0;
            float bent = 0;
            for (std::size_t k = 0; k < kChunk; ++k) {
                peak = std::max(peak, peaks[k]);
                bent = std::max(bent, bends[k]);
            }
            groupPeak_[g] = peak;
            groupBend_[g] = bent;
            loudest = std::max(loudest, peak);
        }
        if (loudest * reach_ <= kThreshold) continue;
        // A chunk's values between frames are worked out only where the frames they depend
        // on could make one pass the threshold. Two bounds tell: the filter's taps added up
        // without their signs (reach_) times the loudest frame they weigh; and, since the
        // filter follows a straight line, the louder frame of the gaps plus how far the
        // frames around bend away from that line (bend_ times the largest second difference),
        // which is tight for the smooth sounds that make up most of a mix.
        for (std::size_t c = 0; c + 2 < groups; ++c) {
            const float near = std::max(groupPeak_[c], groupPeak_[c + 1]);
            const float all = std::max(near, groupPeak_[c + 2]);
            const float bent = std::max({groupBend_[c], groupBend_[c + 1], groupBend_[c + 2]});
            if (std::min(all * reach_, near + bent * bend_) <= kThreshold) continue;
            const std::size_t first = kChunk * c;
            const std::size_t n = std::min(kChunk, frames - first);
            const float* taps0 = x + kDelayFrames + first + 1 - kReach;  // tap 0 of the first gap
            float peaks[kChunk];
            for (std::size_t k = 0; k < kChunk; ++k)
                peaks[k] = std::abs(taps0[k + kReach - 1]);
            for (const auto& taps : taps_) {
                // The chunk's eight gaps side by side, a tap at a time.
                static_assert(kChunk * sizeof(float) == sizeof(Lanes));
                Lanes sums = {};
                for (std::size_t t = 0; t < taps.size(); ++t) {
                    Lanes gaps;
                    std::memcpy(&gaps, taps0 + t, sizeof gaps);
                    sums += taps[t] * gaps;
                }
                for (std::size_t k = 0; k < kChunk; ++k)
                    peaks[k] = std::max(peaks[k], std::abs(sums[k]));
            }
            for (std::size_t k = 0; k < n; ++k) {
                if (peaks[k] > kThreshold) {
                    needs_[first + k] = std::min(needs_[first + k], kTarget / peaks[k]);
                    found = true;
                }
            }
        }
    }
    return found;
}

void Limiter::Apply(float* stereo, std::size_t frames) {
    // The new frames go after the history. Frame m of the history is the one whose peaks
    // are looked for when frame m + kReach comes in; frame k of the output is the history's
    // frame kReach + k, kDelayFrames before the newest.
    // (A chunk's worth of silence after them lets the last chunk's sums run whole.)
    for (std::vector<float>* side : {&left_, &right_})
        side->resize(kHistory + frames + kChunk);
    for (std::size_t k = 0; k < frames; ++k) {
        left_[kHistory + k] = stereo[2 * k];
        right_[kHistory + k] = stereo[2 * k + 1];
    }
    for (std::size_t k = kHistory + frames; k < left_.size(); ++k)
        left_[k] = right_[k] = 0.0f;
    const float* left = left_.data() + kReach;
    const float* right = right_.data() + kReach;
    const bool found = FindPeaks(frames);
    if (!found && !Limiting()) {
        // Nothing to do, and nothing on its way: the frames leave as they came.
        for (std::size_t k = 0; k < frames; ++k) {
            stereo[2 * k] = left[k];
            stereo[2 * k + 1] = right[k];
        }
    } else {
        static const double release = 1 - std::exp(-1.0 / (kReleaseSeconds * kMixRate));
        for (std::size_t k = 0; k < frames; ++k) {
            const std::uint64_t frame = frames_ + k;
            if (const float gain = needs_[k]; gain < 1.0f) {
                while (lowEnd_ != lowFirst_ && low_[(lowEnd_ - 1) % kLowRing].gain >= gain)
                    --lowEnd_;
                low_[lowEnd_++ % kLowRing] = {frame, gain};
            }
            // The lowest gain that the peaks of the last kLowWindow frames need: for the frame
            // kFallFrames + kMarginFrames - 1 behind this one, whose window reaches them.
            while (lowEnd_ != lowFirst_ && low_[lowFirst_ % kLowRing].frame + kLowWindow <= frame)
                ++lowFirst_;
            const double needed = lowEnd_ == lowFirst_ ? 1.0 : low_[lowFirst_ % kLowRing].gain;
            // Down at once, held, then back up smoothly (to exactly 1 at the end).
            if (needed <= envelope_) {
                envelope_ = needed;
                hold_ = kHoldFrames;
            } else if (hold_ > 0) {
                --hold_;
            } else {
                envelope_ += (needed - envelope_) * release;
                if (needed == 1 && envelope_ > 0.9999) envelope_ = 1;
            }
            // Smoothed over kFallFrames: the gain is down kMarginFrames before the peak.
            double& oldest = recent_[oldest_];
            oldest_ = oldest_ + 1 == kFallFrames ? 0 : oldest_ + 1;
            unity_ += (envelope_ == 1) - (oldest == 1);
            sum_ += envelope_ - oldest;
            oldest = envelope_;
            if (unity_ == kFallFrames) sum_ = kFallFrames;
            const auto gain = static_cast<float>(sum_ * (1.0 / kFallFrames));
            stereo[2 * k] = left[k] * gain;
            stereo[2 * k + 1] = right[k] * gain;
        }
    }
    frames_ += frames;
    for (std::vector<float>* side : {&left_, &right_}) {
        std::copy(side->begin() + static_cast<std::ptrdiff_t>(frames),
                  side->begin() + static_cast<std::ptrdiff_t>(kHistory + frames), side->begin());
        side->resize(kHistory);
    }
}

void Mixer::AddRecord(const Voice& voice, const std::uint8_t* bytes, std::size_t n, float* sum) {
    const float left = voice.left;
    const float right = voice.right;
    if (voice.channels == 1) {
        for (std::size_t k = 0; k < n; ++k) {
            const float s = At(bytes, k);
            sum[2 * k] += s * left;
            sum[2 * k + 1] += s * right;
        }
    } else {
        for (std::size_t k = 0; k < n; ++k) {
            sum[2 * k] += At(bytes, 2 * k) * left;
            sum[2 * k + 1] += At(bytes, 2 * k + 1) * right;
        }
    }
}

void Mixer::AddStreamed(Voice& voice, std::size_t n) {
    const std::size_t frameBytes = sizeof(std::int16_t) * voice.channels;
    const std::size_t head = voice.record.size();
    for (std::size_t done = 0; done < n;) {
        const std::size_t chunk = std::min(n - done, kChunkFrames);
        const std::size_t from = (voice.position + done) * frameBytes;
        const std::size_t to = from + chunk * frameBytes;
        const std::size_t fromHead = from < head ? std::min(to, head) - from : 0;
        if (fromHead > 0) std::memcpy(window_.data(), voice.record.data() + from, fromHead);
        if (from + fromHead < to) {
            voice.stream->Take(from + fromHead - head, to - from - fromHead,
                               window_.data() + fromHead);
        }
        AddRecord(voice, window_.data(), chunk, sum_.data() + kMixChannels * done);
        done += chunk;
        // What lies before the next chunk is played.
        if (to > head) voice.stream->Release(to - head);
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
            AddRecord(voice, voice.record.data() + voice.position * voice.channels * 2, n,
                      sum_.data());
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
    // The limiter keeps every sum well within 16 bits; the clamp only makes sure of it.
    // Rounded half away from zero by hand: std::lrint is a library call per sample, this is a
    // few vector instructions.
    for (std::size_t k = 0; k < count; ++k) {
        const float s = std::clamp(sum_[k], -32767.0f, 32767.0f);
        out[k] = static_cast<std::int16_t>(s + (s < 0 ? -0.5f : 0.5f));
    }
}

}  // namespace plimbo::platform
