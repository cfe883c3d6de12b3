/*
 * Turns a text description of effects into mono samples. ReadEffects parses each line into a Layer
 * through Set, which checks the values, and files the layers under their effect's name.
 * RenderEffect then sizes one buffer for the whole effect and has AddLayer mix each layer into it:
 * a wave or noise, then the filter, the drive and the envelope. The rendering code relies on the
 * ranges Set enforces, such as frequencies above zero. Its noise is seeded from the layer's
 * position, so the same effect gives the same samples on every run.
 */
#include "effect_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <sstream>

#include "text_fields.h"

namespace plimbo::mksdl {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// "A" or "A..B": a value, or one that moves from A to B.
std::optional<std::pair<double, double>> Range(const std::string& text) {
    // "440" gives {440, 440} and "880..220" gives {880, 220}. Both ends must be numbers, so
    // "880.." is refused if Number refuses an empty text.
    const auto dots = text.find("..");
    if (dots == std::string::npos) {
        const auto value = Number(text);
        if (!value) return std::nullopt;
        return std::pair{*value, *value};
    }
    const auto from = Number(text.substr(0, dots));
    const auto to = Number(text.substr(dots + 2));
    if (!from || !to) return std::nullopt;
    return std::pair{*from, *to};
}

// Applies one "key=value" setting; returns what is wrong, or nullopt.
std::optional<std::string> Set(Layer& layer, const std::string& key, const std::string& value) {
    const auto bad = [&] { return "the setting " + key + " cannot be \"" + value + "\""; };
    // Seconds from 0 to 10, stored only once checked. A negative glide is refused here, so the
    // "whole layer" default applies only when glide is left out.
    const auto time = [&](double& field) -> std::optional<std::string> {
        const auto v = Number(value);
        if (!v || *v < 0 || *v > 10) return bad();
        field = *v;
        return std::nullopt;
    };
    // The lower bound matters beyond hearing: Glide divides by the starting frequency and raises
    // the ratio to a power, so neither end may be zero or negative.
    const auto hertz = [&](double& from, double& to) -> std::optional<std::string> {
        const auto v = Range(value);
        if (!v || v->first < 10 || v->second < 10 || v->first > 20000 || v->second > 20000) {
            return bad() + " (hertz, 10 to 20000, or FROM..TO)";
        }
        from = v->first;
        to = v->second;
        return std::nullopt;
    };
    if (key == "at") return time(layer.at);
    if (key == "attack") return time(layer.attack);
    if (key == "hold") return time(layer.hold);
    if (key == "decay") return time(layer.decay);
    if (key == "glide") return time(layer.glide);
    if (key == "hz") return hertz(layer.hz, layer.hzTo);
    if (key == "cutoff") return hertz(layer.cutoff, layer.cutoffTo);
    if (key == "level" || key == "drive" || key == "fm" || key == "index" || key == "q") {
        const auto v = Number(value);
        if (!v) return bad();
        if (key == "level") layer.levelDb = *v;
        if (key == "drive") layer.driveDb = *v;
        if (key == "fm") layer.fmRatio = *v;
        if (key == "index") layer.fmIndex = *v;
        if (key == "q") layer.q = *v;
        // Checked after the field is stored, which does no harm as ReadEffects drops the whole
        // layer on an error. The lower bound on q keeps the filter's 1 / q at 10 or less.
        if ((key == "q" && (*v < 0.1 || *v > 50)) || (key == "level" && *v > 0) ||
            (key == "drive" && (*v < 0 || *v > 40)) || (key == "fm" && (*v < 0 || *v > 20)) ||
            (key == "index" && (*v < 0 || *v > 50))) {
            return bad();
        }
        return std::nullopt;
    }
    // One of the names a setting takes, with the names listed when the value is none of them.
    const auto choice = [&]<class Choice>(const std::map<std::string, Choice>& choices,
                                          Choice& field,
                                          const char* names) -> std::optional<std::string> {
        const auto it = choices.find(value);
        if (it == choices.end()) return bad() + " (" + names + ")";
        field = it->second;
        return std::nullopt;
    };
    if (key == "wave") {
        static const std::map<std::string, Wave> waves{{"sine", Wave::Sine},
                                                       {"triangle", Wave::Triangle},
                                                       {"square", Wave::Square},
                                                       {"saw", Wave::Saw}};
        return choice(waves, layer.wave, "sine, triangle, square or saw");
    }
    if (key == "filter") {
        static const std::map<std::string, Filter> filters{{"lowpass", Filter::Lowpass},
                                                           {"highpass", Filter::Highpass},
                                                           {"bandpass", Filter::Bandpass}};
        return choice(filters, layer.filter, "lowpass, highpass or bandpass");
    }
    return "unknown setting " + key;
}

// A sample of a wave at phase p (0 ... 1) whose phase moves by dp per sample. The square and
// the saw are smoothed at their jumps (polyBLEP), so high notes do not alias harshly.
double Blep(double t, double dt) {
    // The correction runs from -1 to 0 over the sample after the wrap, and from 0 to 1 over the
    // sample before it. A saw at p = 0 thus gives -1 - (-1) = 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

double WaveAt(Wave wave, double p, double dp) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * p);
        case Wave::Triangle:
            return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        case Wave::Saw:
            return 2 * p - 1 - Blep(p, dp);
        case Wave::Square: {
            // The square also jumps down at p = 0.5. Shifted by half a cycle, q wraps exactly
            // there, so the same correction serves with its sign reversed.
            const double q = std::fmod(p + 0.5, 1.0);
            return (p < 0.5 ? 1.0 : -1.0) + Blep(p, dp) - Blep(q, dp);
        }
    }
    return 0;
}

// Rises linearly over the attack, holds, then falls exponentially to exactly zero.
double Envelope(const Layer& layer, double t) {
    // A zero attack never gets to this division, since t starts at 0; a zero decay likewise
    // returns 0 before its own division.
    if (t < layer.attack) return t / layer.attack;
    t -= layer.attack;
    if (t < layer.hold) return 1;
    t -= layer.hold;
    if (t >= layer.decay) return 0;
    constexpr double floor = 0.001;  // -60 dB
    // Subtracting the floor and rescaling makes the fall start at exactly 1 and end at exactly 0,
    // without a step. Halfway through the decay it is about 0.031.
    return (std::pow(floor, t / layer.decay) - floor) / (1 - floor);
}

// A value moving exponentially from `from` to `to` over `time` seconds, then staying.
double Glide(double from, double to, double t, double time) {
    // With no glide time the first sample still has the starting value and the rest have the final
    // one.
    if (time <= 0 || from == to) return t > 0 ? to : from;
    // Equal times give equal ratios, so a pitch falls evenly by ear: 880 to 220 is at 440 halfway.
    return from * std::pow(to / from, std::min(t / time, 1.0));
}

// A state-variable filter (topology-preserving transform), tunable every sample.
class StateVariableFilter {
  public:
    double Step(Filter kind, double x, double hz, double q) {
        // The tangent grows without bound towards half the sample rate, so the frequency is held
        // to 0.45 of the rate: at 44100 Hz, a cutoff of 20000 acts as 19845.
        const double g = std::tan(std::numbers::pi * std::min(hz, 0.45 * kSoundRate) / kSoundRate);
        const double k = 1 / q;
        // The high output is solved for directly from the input and the two stored states, because
        // it depends on the band and low outputs of this same sample.
        const double high = (x - (k + g) * band_ - low_) / (1 + k * g + g * g);
        const double band = g * high + band_;
        const double low = g * band + low_;
        // The states are updated only after all three outputs are known. Each becomes twice its
        // new output minus its old state, as trapezoidal integration requires.
        band_ = g * high + band;
        low_ = g * band + low;
        switch (kind) {
            case Filter::Lowpass:
                return low;
            case Filter::Highpass:
                return high;
            case Filter::Bandpass:
                return band * k;  // unity gain at the centre
            case Filter::None:
                return x;
        }
        return x;
    }

  private:
    double band_ = 0;
    double low_ = 0;
};

void AddLayer(const Layer& layer, std::uint32_t seed, std::vector<float>& out) {
    const auto start = static_cast<std::size_t>(layer.at * kSoundRate);
    const auto frames = static_cast<std::size_t>(layer.Length() * kSoundRate);
    // One glide time serves both the pitch and the filter's cutoff.
    const double glide = layer.glide >= 0 ? layer.glide : layer.Length();
    const double level = std::pow(10.0, layer.levelDb / 20);
    const double drive = std::pow(10.0, layer.driveDb / 20);
    StateVariableFilter filter;
    // The generator below would stay at zero for ever if it started there; the + 1 keeps a seed of
    // 0 from doing that. The multiplication sets neighbouring seeds far apart.
    std::uint32_t noise = seed * 2654435761u + 1;
    double phase = 0;
    double modulator = 0;
    for (std::size_t k = 0; k < frames; ++k) {
        const double t = static_cast<double>(k) / kSoundRate;
        const double envelope = Envelope(layer, t);
        double x = 0;
        if (layer.source == Source::Noise) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            // Maps the 32-bit state to between -1 and 1.
            x = noise / 2147483648.0 - 1;
        } else {
            const double hz = Glide(layer.hz, layer.hzTo, t, glide);
            double p = phase;
            if (layer.fmRatio > 0) {
                // The phase counts cycles, so the depth in radians is divided by two pi: an index
                // of 2 swings it by up to 0.32 of a cycle.
                p += layer.fmIndex * envelope * std::sin(kTwoPi * modulator) / kTwoPi;
                modulator = std::fmod(modulator + layer.fmRatio * hz / kSoundRate, 1.0);
            }
            // Modulation can push p below 0 or past 1, and WaveAt needs it within one cycle: -0.2
            // becomes 0.8. The running phase is kept free of modulation.
            x = WaveAt(layer.wave, p - std::floor(p), hz / kSoundRate);
            phase = std::fmod(phase + hz / kSoundRate, 1.0);
        }
        if (layer.filter != Filter::None) {
            x = filter.Step(layer.filter, x, Glide(layer.cutoff, layer.cutoffTo, t, glide),
                            layer.q);
        }
        // Dividing by tanh(drive) keeps an input of 1 at 1 while raising quieter parts: at 20 dB,
        // 0.1 comes out near 0.76. It comes before the envelope, so the distortion does not change
        // as the layer fades.
        if (layer.driveDb > 0) x = std::tanh(drive * x) / std::tanh(drive);
        // Added, not assigned, as layers may overlap. The sum can pass 1, which the float buffer
        // holds without clipping.
        out[start + k] += static_cast<float>(x * envelope * level);
    }
}

}  // namespace

std::optional<std::string> ReadEffects(std::istream& in, EffectBook& book) {
    std::string line;
    Effect* effect = nullptr;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = std::to_string(number) + ": ";
        // Without a '#', find gives npos and substr takes the whole line.
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        if (line.front() == '[') {
            if (line.back() != ']' || line.size() < 3) return where + "a name in [brackets]";
            const std::string name = Trim(line.substr(1, line.size() - 2));
            if (book.contains(name)) return where + "a second effect named " + name;
            // Stays valid as more effects are added, since a std::map does not move its entries.
            // The duplicate check has to come first, because this lookup creates the entry.
            effect = &book[name];
            continue;
        }
        if (effect == nullptr) return where + "a layer before the first [name]";
        std::istringstream words(line);
        std::string source;
        words >> source;
        Layer layer;
        if (source == "tone") {
            layer.source = Source::Tone;
        } else if (source == "noise") {
            layer.source = Source::Noise;
        } else {
            return where + "a layer is \"tone\" or \"noise\", not \"" + source + "\"";
        }
        for (std::string setting; words >> setting;) {
            // Settings are split at spaces, so "hz = 440" fails here: its first word has no equals
            // sign.
            const auto equals = setting.find('=');
            if (equals == std::string::npos) return where + "\"" + setting + "\" is not key=value";
            if (auto error = Set(layer, setting.substr(0, equals), setting.substr(equals + 1))) {
                return where + *error;
            }
        }
        // Attack and decay have defaults above zero, so this happens only when a line sets both to
        // 0 and gives no hold.
        if (layer.attack <= 0 && layer.hold <= 0 && layer.decay <= 0) {
            return where + "the layer lasts no time";
        }
        effect->layers.push_back(layer);
    }
    // Checked once the file is read, as a heading's layers come after it; the error therefore has
    // no line number.
    for (const auto& [name, e] : book) {
        if (e.layers.empty()) return "the effect " + name + " has no layers";
    }
    return std::nullopt;
}

RenderedSound RenderEffect(const Effect& effect) {
    double seconds = 0;
    for (const Layer& layer : effect.layers)
        seconds = std::max(seconds, layer.at + layer.Length());
    RenderedSound sound;
    sound.channels = 1;
    // Start and length are each truncated in AddLayer, so their sum cannot exceed the truncated
    // end time; the extra sample leaves room for floating-point rounding.
    sound.samples.assign(static_cast<std::size_t>(seconds * kSoundRate) + 1, 0.0f);
    // Every layer takes a seed, tones too, so two noise layers differ, and inserting a layer
    // changes the noise of those after it.
    std::uint32_t seed = 1;
    for (const Layer& layer : effect.layers)
        AddLayer(layer, seed++, sound.samples);
    return sound;
}

}  // namespace plimbo::mksdl
