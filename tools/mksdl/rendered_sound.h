// A sound while plimbo-mksdl makes it: floating-point samples at the library's rate.
#pragma once

#include <cstddef>
#include <vector>

namespace plimbo::mksdl {

// Samples per second at which every sound is made, the mixer's own rate. A group whose band
// ends low is stored at half of it (HalveRate), which the mixer also plays as it stands.
inline constexpr int kSoundRate = 44100;

struct RenderedSound {
    int channels = 1;            // 1 mono, 2 stereo
    int rate = kSoundRate;       // samples per second
    std::vector<float> samples;  // full scale is -1 ... 1; left, right, left ... in stereo

    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    double Seconds() const { return static_cast<double>(Frames()) / rate; }
};

}  // namespace plimbo::mksdl
