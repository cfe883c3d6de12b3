// A sound while plimbo-mksdl makes it: floating-point samples at the library's rate.
#pragma once

#include <cstddef>
#include <vector>

namespace plimbo::mksdl {

// Samples per second of every sound the tool writes, the mixer's own rate.
inline constexpr int kSoundRate = 44100;

struct RenderedSound {
    int channels = 1;            // 1 mono, 2 stereo
    std::vector<float> samples;  // full scale is -1 ... 1; left, right, left ... in stereo

    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    double Seconds() const { return static_cast<double>(Frames()) / kSoundRate; }
};

}  // namespace plimbo::mksdl
