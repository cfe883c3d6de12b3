#include "mix/limiter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/kaiser.h"

namespace plimbo::mix {

namespace {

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
    for (std::vector<float>* side : {&left_, &right_})
        side->assign(kHistory, 0.0f);
}

void Limiter::Reserve(std::size_t frames) {
    for (std::vector<float>* side : {&left_, &right_})
        side->reserve(kHistory + frames + kChunk);
    needs_.reserve(frames);
    const std::size_t groups = (frames + kChunk - 1) / kChunk + 2;
    if (groupPeak_.size() < groups) {
        groupPeak_.resize(groups);
        groupBend_.resize(groups);
    }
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

}  // namespace plimbo::mix
