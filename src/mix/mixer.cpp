#include "mix/mixer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace plimbo::mix {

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

}  // namespace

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

}  // namespace plimbo::mix
