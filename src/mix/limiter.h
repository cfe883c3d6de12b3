// The end of the mix, where however many sounds overlap, the output stays under its ceiling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mix/voice.h"

namespace plimbo::mix {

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
    // Makes room for buffers of up to `frames` frames, so that Apply never allocates.
    void Reserve(std::size_t frames);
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

}  // namespace plimbo::mix
