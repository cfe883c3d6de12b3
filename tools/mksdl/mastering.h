// Readies a rendered sound for the library: cut to where it sounds, brought to its loudness
// (EBU R128, measured with libebur128) under a true-peak ceiling, and turned into 16-bit PCM.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rendered_sound.h"

namespace plimbo::mksdl {

struct Loudness {
    double integrated = 0;  // LUFS; minus infinity for silence
    double truePeak = 0;    // dBTP, the loudest point between the samples too
};

// The integrated loudness and true peak of a sound as the game plays it: a mono sound sounds
// from both speakers. A sound shorter than 400 ms (one EBU R128 block) is measured as if
// silence followed it up to 400 ms, so a short click counts for its energy in that block.
Loudness Measure(const RenderedSound& sound);

// The loudest momentary loudness of the sound (over any 400 ms, EBU R128), in LUFS.
double LoudestMomentary(const RenderedSound& sound);

// The loudness range of the sound (EBU R128 LRA: how far its quiet and loud passages lie
// apart), in LU.
double LoudnessRange(const RenderedSound& sound);

// The sound as a small speaker gives it, which gives nothing of the bass: through a
// fourth-order Butterworth high-pass at `hz` (24 dB an octave).
RenderedSound HighPassed(const RenderedSound& sound, double hz);

// `seconds` of the sound restarted `perSecond` times a second, as a held key repeats it.
RenderedSound Repeated(const RenderedSound& sound, double perSecond, double seconds);

// Cuts the silence before the first sound and after the last (below -60 dB of the sound's
// peak) and fades the last 30 ms out, so the sound starts at once and ends without a click.
void TrimSilence(RenderedSound& sound);

// A sound longer than `seconds` is damped to end there: over its last half (at most 0.3
// seconds) its level falls evenly in decibels, by 40 dB, and its last 30 ms fade to silence.
void FitLength(RenderedSound& sound, double seconds);

struct MasterReport {
    Loudness before;       // as rendered
    Loudness after;        // as it goes into the library, after the 16-bit rounding
    double unlimited = 0;  // LUFS it would reach with its true peak at the ceiling, unlimited
    double limitedDb = 0;  // the deepest cut of the peak limiter, 0 when it had nothing to do
};

// Brings the sound to `lufs` with its true peak at or below `ceilingDbtp`: a gain, and where
// the peaks would pass the ceiling, a look-ahead peak limiter. Fails with the reason when
// the sound is silent or would need more than 6 dB of limiting (then it is too spiky for its
// loudness: make it longer or denser, or lower the target).
std::optional<std::string> Master(RenderedSound& sound, double lufs, double ceilingDbtp,
                                  MasterReport& report);

// Signed 16-bit samples, interleaved as the sound's are.
std::vector<std::int16_t> ToPcm16(const RenderedSound& sound);
RenderedSound FromPcm16(const std::vector<std::int16_t>& pcm, int channels, int rate = kSoundRate);

}  // namespace plimbo::mksdl
