#include "platform/audio/conversion.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "mix/voice.h"

namespace plimbo::platform {

using mix::kMixChannels;
using mix::kMixRate;
using mix::Playable;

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

}  // namespace plimbo::platform
