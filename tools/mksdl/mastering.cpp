/*
 * Brings a rendered sound to a target loudness, limiting its peaks against a true-peak ceiling,
 * and supplies the measurements and 16-bit conversions this needs. The work is done in place on
 * interleaved float samples: main.cpp first trims the silence, then fits the length, then masters,
 * so that the level is measured on what is really kept. Mastering repeats gain, limiting and a
 * fresh measurement until the loudness is close enough. A meter is made anew for each measurement,
 * and nothing is remembered between calls.
 */
#include "mastering.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <memory>
#include <numbers>

namespace plimbo::mksdl {
namespace {

constexpr double kSilenceDb = -60;         // below the peak: where a sound starts and ends
constexpr double kTailFadeSeconds = 0.03;  // the fade at the end of every sound
constexpr double kRingOutSeconds = 0.3;    // a sound cut to its length is damped over this ...
constexpr double kRingOutDb = -40;         // ... by this much, before its last fade
// Master gives up on a sound when its loudest sample would have to come down by more than this.
constexpr double kMaxLimitingDb = 6;
// 66 frames at 44,100 Hz. Limit uses it both as the distance it looks ahead and as the length of
// its smoothing; the two must stay equal for the gain to be down in time.
constexpr double kLookAheadSeconds = 0.0015;
// The time constant of the recovery: after this long the gain has made up about 63% of its way
// back.
constexpr double kReleaseSeconds = 0.015;

// For amplitudes, not powers: 0.5 is about -6 dB. Silence gives minus infinity, which callers must
// expect.
double DbOf(double amplitude) {
    return amplitude > 0 ? 20 * std::log10(amplitude) : -std::numeric_limits<double>::infinity();
}
double AmplitudeOf(double db) {
    return std::pow(10.0, db / 20);
}

// A meter of the sound's own channels (a mono sound heard on both speakers).
std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> Meter(const RenderedSound& sound,
                                                               int mode) {
    // The lambda is needed because ebur128_destroy takes the address of the pointer, not the
    // pointer a deleter is given.
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(static_cast<unsigned>(sound.channels), static_cast<unsigned long>(sound.rate),
                     static_cast<unsigned>(mode)),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    // Counts the one channel twice, which reads about 3 LU higher, so mono and stereo sounds can
    // be held to the same target.
    if (sound.channels == 1) ebur128_set_channel(state.get(), 0, EBUR128_DUAL_MONO);
    return state;
}

// The loudest sample of frame `frame` over its channels.
float FramePeak(const RenderedSound& sound, std::size_t frame) {
    float peak = 0;
    for (int c = 0; c < sound.channels; ++c) {
        peak = std::max(peak, std::abs(sound.samples[frame * sound.channels + c]));
    }
    return peak;
}

float Peak(const RenderedSound& sound) {
    float peak = 0;
    for (const float s : sound.samples)
        peak = std::max(peak, std::abs(s));
    return peak;
}

// A raised-cosine fade to silence over the last `frames` frames.
void FadeOut(RenderedSound& sound, std::size_t frames) {
    const std::size_t total = sound.Frames();
    frames = std::min(frames, total);
    for (std::size_t k = 0; k < frames; ++k) {
        // Reaches exactly 0 on the last frame, so the sound ends without a click. Over 4 frames it
        // runs 0.75, 0.5, 0.25, 0, for gains of about 0.85, 0.5, 0.15 and 0.
        const double left = static_cast<double>(frames - 1 - k) / static_cast<double>(frames);
        const auto gain = static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * left));
        for (int c = 0; c < sound.channels; ++c) {
            sound.samples[(total - frames + k) * sound.channels + c] *= gain;
        }
    }
}

void Scale(RenderedSound& sound, double gain) {
    for (float& s : sound.samples)
        s = static_cast<float>(s * gain);
}

// Holds every peak under `ceiling`: the gain falls ahead of a peak over the look-ahead
// time, so that it is down when the peak comes, and recovers over the release time.
void Limit(RenderedSound& sound, float ceiling) {
    const std::size_t frames = sound.Frames();
    const auto ahead = static_cast<std::size_t>(kLookAheadSeconds * sound.rate);
    std::vector<float> needed(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        const float peak = FramePeak(sound, k);
        // One gain for the whole frame, set by its loudest channel, so that limiting does not
        // shift the stereo balance. A peak of 1.0 under a ceiling of 0.8 needs 0.8.
        needed[k] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    // The smallest gain needed over the next `ahead` frames, by a sliding minimum.
    std::vector<float> held(frames);
    std::deque<std::size_t> window;
    // Runs backwards, so that the frames ahead are already known. The window's indices fall from
    // front to back while their gains rise, which keeps the smallest gain at the front; an entry
    // that is no smaller than the new, nearer one can never be the minimum again and is dropped.
    for (std::size_t k = frames; k-- > 0;) {
        while (!window.empty() && needed[window.back()] >= needed[k])
            window.pop_back();
        window.push_back(k);
        while (window.front() >= k + ahead)
            window.pop_front();
        held[k] = needed[window.front()];
    }
    // Falls at once, rises back exponentially; then smoothed over the look-ahead time, which
    // keeps it at or under the gain each peak needs.
    // The frames before the first count at the gain the first look-ahead needs.
    const double release = 1 - std::exp(-1.0 / (kReleaseSeconds * sound.rate));
    double gain = frames > 0 ? held[0] : 1;
    double sum = gain * static_cast<double>(ahead);
    std::vector<double> recent(ahead, gain);
    for (std::size_t k = 0; k < frames; ++k) {
        // Never above held[k], since the release step covers only part of the distance up to it.
        gain = held[k] < gain ? held[k] : gain + (held[k] - gain) * release;
        // A running sum over the last `ahead` gains: the slot being replaced holds the gain from
        // `ahead` frames ago.
        sum += gain - recent[k % ahead];
        recent[k % ahead] = gain;
        // A peak at frame p was already in view from frame p - ahead + 1, so each gain in this
        // mean is at or below what the peak needs, and so is the mean.
        const auto smooth = static_cast<float>(sum / static_cast<double>(ahead));
        for (int c = 0; c < sound.channels; ++c)
            sound.samples[k * sound.channels + c] *= smooth;
    }
}

}  // namespace

Loudness Measure(const RenderedSound& sound) {
    const auto state = Meter(sound, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
    ebur128_add_frames_float(state.get(), sound.samples.data(), sound.Frames());
    const auto block = static_cast<std::size_t>(sound.rate * 4 / 10);
    // Integrated loudness is gated in blocks of 400 ms, so a shorter sound would complete no block
    // and have no reading. Silence fills it up to one block: 17,640 frames at 44,100 Hz.
    if (sound.Frames() < block) {
        const std::vector<float> silence((block - sound.Frames()) * sound.channels, 0.0f);
        ebur128_add_frames_float(state.get(), silence.data(), block - sound.Frames());
    }
    Loudness result;
    ebur128_loudness_global(state.get(), &result.integrated);
    double peak = 0;
    for (int c = 0; c < sound.channels; ++c) {
        double channelPeak = 0;
        ebur128_true_peak(state.get(), static_cast<unsigned>(c), &channelPeak);
        peak = std::max(peak, channelPeak);
    }
    result.truePeak = DbOf(peak);
    return result;
}

// Minus infinity when the sound is silent or empty.
double LoudestMomentary(const RenderedSound& sound) {
    const auto meter = Meter(sound, EBUR128_MODE_M);
    // Every 10 ms, the last 400 ms; then 400 ms of silence after the end.
    const auto step = static_cast<std::size_t>(sound.rate / 100);
    const std::size_t frames = sound.Frames();
    const std::vector<float> silence(step * sound.channels, 0.0f);
    double loudest = -HUGE_VAL;
    for (std::size_t at = 0; at < frames + 40 * step; at += step) {
        if (at < frames) {
            ebur128_add_frames_float(meter.get(), sound.samples.data() + at * sound.channels,
                                     std::min(step, frames - at));
        } else {
            ebur128_add_frames_float(meter.get(), silence.data(), step);
        }
        double momentary = -HUGE_VAL;
        // Counts only readings with 400 ms behind them. The silence after the end lets even a 100
        // ms sound get that far.
        if (at + step >= static_cast<std::size_t>(sound.rate * 4 / 10) &&
            ebur128_loudness_momentary(meter.get(), &momentary) == EBUR128_SUCCESS) {
            loudest = std::max(loudest, momentary);
        }
    }
    return loudest;
}

double LoudnessRange(const RenderedSound& sound) {
    const auto meter = Meter(sound, EBUR128_MODE_LRA);
    ebur128_add_frames_float(meter.get(), sound.samples.data(), sound.Frames());
    double range = 0;
    ebur128_loudness_range(meter.get(), &range);
    return range;
}

// At `hz` each section's gain equals its Q, and 0.541 times 1.307 is 0.707, or -3 dB for the pair.
// `hz` must lie below half the sample rate.
RenderedSound HighPassed(const RenderedSound& sound, double hz) {
    RenderedSound out = sound;
    // Two second-order sections (bilinear transform) with the Q of a fourth-order Butterworth.
    for (const double q : {0.54119610, 1.30656296}) {
        const double w = 2 * std::numbers::pi * hz / sound.rate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        const double b0 = (1 + std::cos(w)) / 2 / a0;
        const double b1 = -(1 + std::cos(w)) / a0;
        const double a1 = -2 * std::cos(w) / a0;
        const double a2 = (1 - alpha) / a0;
        for (int c = 0; c < sound.channels; ++c) {
            // The history starts from silence for each channel and section. The second section
            // filters the first one's output, already written back to `out`.
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (std::size_t k = 0; k < out.Frames(); ++k) {
                float& sample = out.samples[k * sound.channels + c];
                const double x = sample;
                const double y = b0 * x + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                sample = static_cast<float>(y);
            }
        }
    }
    return out;
}

// A restart cuts off what is left of the sound instead of mixing with it, and a sound shorter than
// the period is followed by silence. `perSecond` must leave a period of at least one frame, since
// the modulo divides by it.
RenderedSound Repeated(const RenderedSound& sound, double perSecond, double seconds) {
    RenderedSound train;
    train.channels = sound.channels;
    train.rate = sound.rate;
    const auto period = static_cast<std::size_t>(std::lround(sound.rate / perSecond));
    const auto frames = static_cast<std::size_t>(seconds * sound.rate);
    train.samples.assign(frames * sound.channels, 0.0f);
    for (std::size_t k = 0; k < frames; ++k) {
        const std::size_t at = k % period;  // frames since the last restart
        if (at >= sound.Frames()) continue;
        for (int c = 0; c < sound.channels; ++c)
            train.samples[k * sound.channels + c] = sound.samples[at * sound.channels + c];
    }
    return train;
}

void TrimSilence(RenderedSound& sound) {
    // Relative to the sound's own peak, so the trim does not depend on its level. A silent sound
    // has a threshold of 0 and is trimmed to nothing, because the comparisons below include
    // equality.
    const float threshold = static_cast<float>(Peak(sound) * AmplitudeOf(kSilenceDb));
    std::size_t first = 0;
    std::size_t end = sound.Frames();
    while (first < end && FramePeak(sound, first) <= threshold)
        ++first;
    while (end > first && FramePeak(sound, end - 1) <= threshold)
        --end;
    const auto channels = static_cast<std::size_t>(sound.channels);
    // The end goes first: erasing the start would shift the frames that `end` counts.
    sound.samples.erase(sound.samples.begin() + static_cast<std::ptrdiff_t>(end * channels),
                        sound.samples.end());
    sound.samples.erase(sound.samples.begin(),
                        sound.samples.begin() + static_cast<std::ptrdiff_t>(first * channels));
    FadeOut(sound, static_cast<std::size_t>(kTailFadeSeconds * sound.rate));
}

void FitLength(RenderedSound& sound, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * sound.rate);
    // A sound that already fits keeps the ending TrimSilence gave it; a cut one loses that fade
    // and needs the new one below.
    if (sound.Frames() <= frames) return;
    sound.samples.resize(frames * static_cast<std::size_t>(sound.channels));
    // The ring is damped, not faded: its level falls by the same decibels every moment, as a
    // bar or a string touched by a hand does, and only its last breath is faded to silence.
    const auto ring = std::min(
        frames, static_cast<std::size_t>(std::min(kRingOutSeconds, seconds / 2) * sound.rate));
    // Halfway through, the gain is -20 dB (0.1), and on the last frame -40 dB (0.01). A sound cut
    // to 0.4 s is damped over 0.2 s, as the ring takes at most half the length.
    for (std::size_t k = 0; k < ring; ++k) {
        const double through = static_cast<double>(k + 1) / static_cast<double>(ring);
        const auto gain = static_cast<float>(AmplitudeOf(kRingOutDb * through));
        for (int c = 0; c < sound.channels; ++c)
            sound.samples[(frames - ring + k) * static_cast<std::size_t>(sound.channels) + c] *=
                gain;
    }
    FadeOut(sound, static_cast<std::size_t>(kTailFadeSeconds * sound.rate));
}

// Returns the reason on failure; `report.after` is then not filled in, and `sound` may hold an
// unfinished attempt.
std::optional<std::string> Master(RenderedSound& sound, double lufs, double ceilingDbtp,
                                  MasterReport& report) {
    report.before = Measure(sound);
    // The loudness with the true peak brought exactly to the ceiling by gain alone: -20 LUFS
    // peaking at -3 dBTP under a ceiling of -1 gives -18.
    report.unlimited = report.before.integrated + ceilingDbtp - report.before.truePeak;
    if (!std::isfinite(report.before.integrated)) return "the sound is silent";
    const RenderedSound rendered = sound;
    double gain = AmplitudeOf(lufs - report.before.integrated);
    for (int round = 0; round < 8; ++round) {
        // Each round starts again from the unmastered sound with a corrected total gain, so
        // limiting is never applied on top of limiting.
        sound = rendered;
        Scale(sound, gain);
        report.limitedDb = 0;
        if (Measure(sound).truePeak > ceilingDbtp) {
            // Sample peaks a little under the ceiling leave room for the peaks between them.
            const RenderedSound loud = sound;
            double ceiling = ceilingDbtp - 0.3;
            for (int tries = 0; tries < 8; ++tries) {
                sound = loud;
                Limit(sound, static_cast<float>(AmplitudeOf(ceiling)));
                const double peak = Measure(sound).truePeak;
                if (peak <= ceilingDbtp) break;
                // Lowers the limit by the overshoot and a little more. With a ceiling of -1, a
                // first limit of -1.3 that measures -0.8 is followed by one of -1.55.
                ceiling -= peak - ceilingDbtp + 0.05;
            }
            report.limitedDb = DbOf(Peak(loud)) - ceiling;
            if (report.limitedDb > kMaxLimitingDb) {
                char reason[120];
                std::snprintf(reason, sizeof reason,
                              "it would need %.0f dB of limiting to reach %.1f LUFS; unlimited, "
                              "it reaches %.1f LUFS",
                              report.limitedDb, lufs, report.unlimited);
                return reason;
            }
        }
        const double reached = Measure(sound).integrated;
        if (std::abs(reached - lufs) < 0.05) break;
        if (round == 7) {
            char reason[120];
            std::snprintf(reason, sizeof reason,
                          "it reaches only %.1f of %.1f LUFS under the peak ceiling; "
                          "unlimited, it reaches %.1f LUFS",
                          reached, lufs, report.unlimited);
            return reason;
        }
        // Limiting takes loudness away, so the shortfall is added to the gain: reaching -15.2 for
        // a target of -14 raises it by 1.2 dB.
        gain *= AmplitudeOf(lufs - reached);
    }
    // Measured after a trip through 16 bits, so the report describes the samples that get stored.
    report.after = Measure(FromPcm16(ToPcm16(sound), sound.channels, sound.rate));
    return std::nullopt;
}

// Clamps before narrowing, since a sample beyond full scale would not fit: -1.2 becomes -32767.
// The range is symmetric, so -32768 is not produced.
std::vector<std::int16_t> ToPcm16(const RenderedSound& sound) {
    std::vector<std::int16_t> pcm(sound.samples.size());
    std::transform(sound.samples.begin(), sound.samples.end(), pcm.begin(), [](float s) {
        return static_cast<std::int16_t>(std::clamp(std::lrint(s * 32767.0f), -32767L, 32767L));
    });
    return pcm;
}

// Divides by the same 32767 that ToPcm16 multiplies by, so going back and forth does not change
// the level.
RenderedSound FromPcm16(const std::vector<std::int16_t>& pcm, int channels, int rate) {
    RenderedSound sound;
    sound.channels = channels;
    sound.rate = rate;
    sound.samples.resize(pcm.size());
    std::transform(pcm.begin(), pcm.end(), sound.samples.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / 32767.0f; });
    return sound;
}

}  // namespace plimbo::mksdl
