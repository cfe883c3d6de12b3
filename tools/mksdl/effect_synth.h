// The game's own small synthesiser for effects: layers of tones (with glides and frequency
// modulation) and filtered noise under simple envelopes, described in a text file that a
// sound designer edits (sounds/effects.txt explains its settings).
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rendered_sound.h"

namespace plimbo::mksdl {

enum class Source { Tone, Noise };
enum class Wave { Sine, Triangle, Square, Saw };
enum class Filter { None, Lowpass, Highpass, Bandpass };

// One layer; times in seconds, frequencies in hertz.
struct Layer {
    Source source = Source::Tone;
    double at = 0;          // start, after the effect's beginning
    double attack = 0.001;  // linear rise to full level
    double hold = 0;        // at full level
    double decay = 0.1;     // exponential fall to silence
    double levelDb = 0;     // against the other layers
    Wave wave = Wave::Sine;
    double hz = 440;     // a tone's pitch at the start ...
    double hzTo = 440;   // ... gliding to this
    double glide = -1;   // over this time; below 0: over the whole layer
    double fmRatio = 0;  // a sine modulator at this multiple of the pitch (0: none) ...
    double fmIndex = 0;  // ... with this peak depth in radians, falling with the envelope
    Filter filter = Filter::None;
    double cutoff = 1000;    // the filter's frequency at the start ...
    double cutoffTo = 1000;  // ... sweeping to this, over the glide time
    double q = 0.707;
    double driveDb = 0;  // soft saturation; 0 for none

    double Length() const { return attack + hold + decay; }
};

struct Effect {
    std::vector<Layer> layers;
};

using EffectBook = std::map<std::string, Effect>;

// Reads an effects file. Fails with "LINE: what is wrong" (the file's line number).
std::optional<std::string> ReadEffects(std::istream& in, EffectBook& book);

// The effect as a mono sound at the library's rate; the same every time.
RenderedSound RenderEffect(const Effect& effect);

}  // namespace plimbo::mksdl
