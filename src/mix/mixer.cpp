/*
 * Turns cues and voices into one buffer of 16-bit stereo. Mix clears a float sum, cuts the buffer
 * at the frames of its cues, and alternates between mixing a span and carrying out the cue that
 * ends it. A cue changes a voice's state and may leave a faded tail behind; the sound itself is
 * added by MixSpan, which takes the tails first, then the voices, with the ducked ones in a pass
 * of their own while the duck's gain is moving. The finished sum goes through the limiter and is
 * rounded. Position, fade and duck gain carry over from one span or buffer to the next.
 */
#include "mix/mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace plimbo::mix {

Mixer::Mixer() {
    // A raised cosine: smooth at both ends, and a fade-in and a fade-out of the same sound
    // add up to it unchanged.
    constexpr double kPi = 3.14159265358979323846;
    for (std::size_t k = 0; k < kFadeFrames; ++k) {
        // Counting from 1 over kFadeFrames + 1 leaves out both ends and makes the curve mirror
        // itself: fade_[k] + fade_[kFadeFrames - 1 - k] is 1, so the same table read backwards
        // serves as the fade-in.
        const double x = (static_cast<double>(k) + 1) / (kFadeFrames + 1);
        fade_[k] = static_cast<float>(0.5 * (1 + std::cos(kPi * x)));
    }
}

// Null for a number outside the library; the pointer is into voices_, so it holds until the voices
// are replaced.
Voice* Mixer::Find(int sound) {
    if (sound < 0 || sound >= static_cast<int>(voices_.size())) return nullptr;
    return &voices_[static_cast<std::size_t>(sound)];
}

void Mixer::Reserve(std::size_t frames) {
    sum_.reserve(frames * kMixChannels);
    limiter_.Reserve(frames);
}

void Mixer::Install(int sound, std::vector<std::int16_t> samples) {
    Voice* voice = Find(sound);
    if (voice == nullptr) return;
    voice->samples = std::move(samples);
    voice->ready = true;
    // Play or Restart may have marked the voice playing while it was pending; if the samples turn
    // out to hold no frames, the mark is taken back.
    if (voice->position >= voice->Frames()) voice->playing = false;
}

void Mixer::Rewind(Voice& voice) {
    voice.position = 0;
    voice.fadeIn = 0;
    if (voice.stream) voice.stream->Rewind();
}

// Reads ahead from the voice's present position, so it must run before a rewind or a reset of
// fadeIn. With all slots in use, the oldest tail is cut off.
void Mixer::LeaveTail(const Voice& voice) {
    if (!voice.playing || !voice.ready || voice.position >= voice.Frames()) return;
    Tail& tail = tails_[nextTail_];
    nextTail_ = (nextTail_ + 1) % kTails;
    tail.length = std::min(kFadeFrames, voice.Frames() - voice.position);
    tail.done = 0;
    std::fill_n(tail.frames.begin(), tail.length * kMixChannels, 0.0f);
    Peek(voice, tail.length, tail.frames.data());
    // Where it was fading in, it fades out from the gain it had reached; ducked, from the
    // duck's.
    const std::size_t in = voice.fadeIn;
    // Tails are added outside the ducked pass, so the gain of this moment is fixed into the frames
    // here.
    const float duck = voice.ducked ? duck_ : 1.0f;
    for (std::size_t k = 0; k < tail.length; ++k) {
        // With 100 frames of fade-in left, frame 0 takes fade_[99], the gain Add would have used
        // next, so the level does not jump; from frame 100 on the falling curve acts alone.
        const float gain = fade_[k] * (k < in ? fade_[in - 1 - k] : 1.0f) * duck;
        tail.frames[2 * k] *= gain;
        tail.frames[2 * k + 1] *= gain;
    }
}

void Mixer::Play(int sound) {
    Voice* voice = Find(sound);
    if (voice == nullptr || voice->playing) return;
    // Not converted yet: the mark is enough, and the voice starts once Install makes it ready.
    if (!voice->ready) {
        voice->playing = true;
        return;
    }
    if (voice->position >= voice->Frames()) Rewind(*voice);
    voice->playing = voice->Frames() > 0;
    // After a Stop at the same frame, this fade-in and the tail cover the same frames and add up
    // to the unbroken sound.
    voice->fadeIn = voice->position > 0 ? kFadeFrames : 0;
    if (voice->stream) voice->stream->Want();
}

void Mixer::Restart(int sound) {
    Voice* voice = Find(sound);
    if (voice == nullptr) return;
    // The tail comes before the rewind, which moves the position and can make the stream give
    // silence until the feeder has refilled its ring. At position 0 nothing has sounded, so there
    // is nothing to fade.
    if (voice->position > 0) LeaveTail(*voice);
    Rewind(*voice);
    voice->playing = !voice->ready || voice->Frames() > 0;
    if (voice->stream) voice->stream->Want();
}

void Mixer::Stop(int sound) {
    Voice* voice = Find(sound);
    if (voice == nullptr) return;
    LeaveTail(*voice);
    voice->playing = false;
    voice->fadeIn = 0;
}

void Mixer::Cue(TimedCue::Kind kind, int sound) {
    switch (kind) {
        case TimedCue::Kind::kPlay:
            Play(sound);
            break;
        case TimedCue::Kind::kRestart:
            Restart(sound);
            break;
        case TimedCue::Kind::kStop:
            Stop(sound);
            break;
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
    // Through the signed type first: the bits 0xFFFF are -1, not 65535.
    return static_cast<float>(static_cast<std::int16_t>(bits));
}

}  // namespace

// Mono feeds its one sample to both sides, each with its own gain; otherwise the samples are read
// as left and right pairs.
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

void Mixer::Peek(const Voice& voice, std::size_t n, float* sum) {
    // The stream is asked about first because a streamed voice has a record too, its head. Samples
    // installed by conversion are already in the mix's channels.
    if (voice.stream) {
        AddRecord(voice, Gather(voice, voice.position, n), n, sum);
    } else if (!voice.record.empty()) {
        AddRecord(voice, voice.record.data() + voice.position * voice.channels * 2, n, sum);
    } else {
        const std::int16_t* from = voice.samples.data() + voice.position * kMixChannels;
        const float left = voice.left;
        const float right = voice.right;
        for (std::size_t k = 0; k < n; ++k) {
            sum[2 * k] += static_cast<float>(from[2 * k]) * left;
            sum[2 * k + 1] += static_cast<float>(from[2 * k + 1]) * right;
        }
    }
}

// With a head of 1000 bytes, 200 mono frames from frame 400 are bytes 800 to 1200: 200 come from
// the head and 200 from the stream's offset 0. What the feeder has not read yet is silence, so the
// voice keeps time. The next call overwrites the result.
const std::uint8_t* Mixer::Gather(const Voice& voice, std::size_t first, std::size_t frames) {
    const std::size_t frameBytes = sizeof(std::int16_t) * voice.channels;
    const std::size_t head = voice.record.size();
    const std::size_t from = first * frameBytes;
    const std::size_t to = from + frames * frameBytes;
    const std::size_t fromHead = from < head ? std::min(to, head) - from : 0;
    if (fromHead > 0) std::memcpy(window_.data(), voice.record.data() + from, fromHead);
    if (from + fromHead < to)
        voice.stream->Take(from + fromHead - head, to - from - fromHead, window_.data() + fromHead);
    return window_.data();
}

void Mixer::AddStreamed(Voice& voice, std::size_t n, float* sum) {
    const std::size_t frameBytes = sizeof(std::int16_t) * voice.channels;
    const std::size_t head = voice.record.size();
    for (std::size_t done = 0; done < n;) {
        const std::size_t chunk = std::min(n - done, kChunkFrames);
        // Counted from the sound's first byte; while it lies within the head, nothing of the
        // stream has been used, and subtracting the head would wrap around.
        const std::size_t to = (voice.position + done + chunk) * frameBytes;
        AddRecord(voice, Gather(voice, voice.position + done, chunk), chunk,
                  sum + kMixChannels * done);
        done += chunk;
        // What lies before the next chunk is played.
        if (to > head) voice.stream->Release(to - head);
    }
}

void Mixer::Add(Voice& voice, std::size_t n, float* sum) {
    if (voice.fadeIn > 0) {
        const std::size_t k = std::min(n, voice.fadeIn);
        std::fill_n(faded_.begin(), k * kMixChannels, 0.0f);
        Peek(voice, k, faded_.data());
        for (std::size_t j = 0; j < k; ++j) {
            // A fade may span several calls: from 176, a call of 64 frames reads fade_[175] down
            // to fade_[112], and the next goes on at fade_[111].
            const float gain = fade_[voice.fadeIn - 1 - j];
            sum[2 * j] += faded_[2 * j] * gain;
            sum[2 * j + 1] += faded_[2 * j + 1] * gain;
        }
        voice.position += k;
        voice.fadeIn -= k;
        n -= k;
        sum += kMixChannels * k;
    }
    if (n == 0) return;
    if (voice.stream) {
        AddStreamed(voice, n, sum);
    } else {
        Peek(voice, n, sum);  // a record or samples: no more than a pointer moved on
    }
    voice.position += n;
}

void Mixer::MixSpan(std::size_t from, std::size_t to) {
    float* const sum = sum_.data() + kMixChannels * from;
    const std::size_t frames = to - from;
    for (Tail& tail : tails_) {
        // An unused or finished tail has length equal to done, and adds nothing.
        const std::size_t n = std::min(frames, tail.length - tail.done);
        const float* in = tail.frames.data() + kMixChannels * tail.done;
        for (std::size_t k = 0; k < n * kMixChannels; ++k)
            sum[k] += in[k];
        tail.done += n;
    }
    // The ducked voices give way for as long as a voice that ducks has frames to play.
    std::size_t ducking = 0;
    // Measured before the voices move on. If 300 frames are left of the longest voice that ducks,
    // the gain falls for the span's first 300 frames and rises from there.
    for (const Voice& voice : voices_) {
        if (voice.ducks && voice.playing && voice.ready) {
            ducking = std::max(ducking, voice.Frames() - voice.position);
        }
    }
    // Mostly nothing is ducked, and every voice is added straight into the sum.
    const bool steady = duck_ == 1.0f && ducking == 0;
    for (Voice& voice : voices_) {
        if (!voice.playing || !voice.ready || (voice.ducked && !steady)) continue;
        Add(voice, std::min(frames, voice.Frames() - voice.position), sum);
        if (voice.position >= voice.Frames()) voice.playing = false;
    }
    if (steady) return;
    // The ducked voices a chunk at a time, each through the duck's gain as it moves.
    for (std::size_t done = 0; done < frames; done += kChunkFrames) {
        const std::size_t chunk = std::min(kChunkFrames, frames - done);
        for (std::size_t k = 0; k < chunk; ++k) {
            if (done + k < ducking) {
                duck_ = std::max(kDuckGain, duck_ - kDuckFall);
            } else {
                // Stopping at exactly 1 is what lets the test for a steady gain hold again.
                duck_ = std::min(1.0f, duck_ + kDuckRise);
            }
            duckGains_[k] = duck_;
        }
        for (Voice& voice : voices_) {
            if (!voice.playing || !voice.ready || !voice.ducked) continue;
            // A voice may end inside the chunk; it is then marked as not playing, so later chunks
            // pass over it.
            const std::size_t n = std::min(chunk, voice.Frames() - voice.position);
            std::fill_n(ducked_.begin(), n * kMixChannels, 0.0f);
            Add(voice, n, ducked_.data());
            float* const into = sum + kMixChannels * done;
            for (std::size_t k = 0; k < n; ++k) {
                into[2 * k] += ducked_[2 * k] * duckGains_[k];
                into[2 * k + 1] += ducked_[2 * k + 1] * duckGains_[k];
            }
            if (voice.position >= voice.Frames()) voice.playing = false;
        }
    }
}

void Mixer::Mix(std::int16_t* out, std::size_t frames, std::span<const TimedCue> cues) {
    const std::size_t count = frames * kMixChannels;
    sum_.assign(count, 0.0f);
    std::size_t at = 0;
    for (const TimedCue& cue : cues) {
        // Cues at 100 and 300 in a buffer of 512 give the spans 0 to 100, 100 to 300 and 300 to
        // 512. A frame earlier than the last cue's is moved up to it, so a span cannot run
        // backwards.
        const std::size_t frame = std::clamp(cue.frame, at, frames);
        MixSpan(at, frame);
        at = frame;
        Cue(cue.kind, cue.sound);
    }
    MixSpan(at, frames);
    limiter_.Apply(sum_.data(), frames);
    // The limiter keeps every sum well within 16 bits; the clamp only makes sure of it.
    // Rounded half away from zero by hand: std::lrint is a library call per sample, this is a
    // few vector instructions.
    for (std::size_t k = 0; k < count; ++k) {
        const float s = std::clamp(sum_[k], -32767.0f, 32767.0f);
        // The cast cuts towards zero, so 2.6 becomes 3.1 and then 3, and -2.6 becomes -3. At the
        // clamp's limit, 32767.5 is cut to 32767 and still fits.
        out[k] = static_cast<std::int16_t>(s + (s < 0 ? -0.5f : 0.5f));
    }
}

}  // namespace plimbo::mix
