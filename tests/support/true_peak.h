// The true peak of 16-bit samples as a loudness meter finds it (EBU R128's: the samples at four
// times the rate, measured with libebur128), for the tests that hold the mix under its ceiling.
#pragma once

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace plimbo::testing {

// In dB against full scale; interleaved samples of `channels` channels at 44,100 Hz.
inline double TruePeakDbtp(const std::vector<std::int16_t>& samples, int channels) {
    const std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> meter(
        ebur128_init(static_cast<unsigned>(channels), 44100, EBUR128_MODE_TRUE_PEAK),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    ebur128_add_frames_short(meter.get(), samples.data(), samples.size() / channels);
    double peak = 0;
    for (int c = 0; c < channels; ++c) {
        double p = 0;
        ebur128_true_peak(meter.get(), static_cast<unsigned>(c), &p);
        peak = std::max(peak, p);
    }
    return 20 * std::log10(std::max(peak, 1e-9));
}

}  // namespace plimbo::testing
