// plimbo-mksdl OUTPUT: writes a sound library of the game's 12 sounds, simple
// tones and tunes made here, as 16-bit mono PCM at 22050 samples per second.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "sound/sound_library.h"
#include "sound_library_writer.h"

namespace {

constexpr std::uint32_t kRate = 22050;

enum class Wave { Sine, Square };

// One note: a tone gliding from StartHz to EndHz (equal for a steady pitch).
struct Note {
    double StartHz;
    double EndHz;
    double Seconds;
    Wave Shape = Wave::Sine;
    double Level = 0.4;  // of full scale
};

Note Tone(double hz, double seconds, Wave shape = Wave::Sine, double level = 0.4) {
    return Note{hz, hz, seconds, shape, level};
}

// Appends one note, with a short rise and fall so notes do not click.
void Render(std::vector<std::int16_t>& out, const Note& note) {
    // Truncated to whole samples: 0.1 s gives 2205. A note of no samples adds nothing to the
    // sound.
    const auto samples = static_cast<std::size_t>(note.Seconds * kRate);
    const double edge = 0.005 * kRate;  // 5 ms
    double phase = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(samples);
        const double hz = note.StartHz + (note.EndHz - note.StartHz) * t;
        // Summing the phase step by step keeps the wave continuous while the pitch glides; working
        // it out from the current pitch and the elapsed time would bend the glide.
        phase += 2 * std::numbers::pi * hz / kRate;
        double v = std::sin(phase);
        // Only the sign of the sine is kept. At 0.6 the square's RMS is 0.6, against about 0.71
        // for a full sine.
        if (note.Shape == Wave::Square) v = v >= 0 ? 0.6 : -0.6;
        const double fromEnd = static_cast<double>(samples - i);
        // The smallest of the three wins, so a note shorter than 10 ms never reaches full level.
        // The first sample is exactly 0 and the last is 1 / 110.25, about 0.009.
        const double envelope = std::min({1.0, static_cast<double>(i) / edge, fromEnd / edge});
        // Fits 16 bits as long as Level is at most 1: a sine's peak at level 0.4 is stored as
        // 13107.
        out.push_back(static_cast<std::int16_t>(std::lround(v * envelope * note.Level * 32767)));
    }
}

plimbo::TSoundRecord Sound(const std::string& name, const std::vector<Note>& notes) {
    std::vector<std::int16_t> samples;
    for (const Note& n : notes)
        Render(samples, n);

    plimbo::TSoundRecord rec;
    // One channel at two bytes a sample, so 44100 bytes a second in blocks of 2. These must change
    // together with the byte packing below.
    rec.Format = plimbo::TSoundFormat{1, 1, kRate, kRate * 2, 2, 16, 0};
    rec.Name = name;
    rec.Pan = 0;
    rec.Volume = 0;
    for (const std::int16_t s : samples) {
        // Low byte first. Going through unsigned keeps the bit pattern of negative samples: -2
        // becomes 0xFFFE, stored as FE FF.
        const auto u = static_cast<std::uint16_t>(s);
        rec.Data.push_back(static_cast<std::uint8_t>(u & 0xFF));
        rec.Data.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return rec;
}

// Pitches in hertz.
constexpr double C4 = 261.63, D4 = 293.66, E4 = 329.63, F4 = 349.23, G4 = 392.00, A4 = 440.00,
                 B4 = 493.88, C5 = 523.25, E5 = 659.26, G5 = 783.99;

std::vector<plimbo::TSoundRecord> GameSounds() {
    const Wave Sq = Wave::Square;
    std::vector<Note> menu;
    // Sixteen notes of 0.22 s, about 3.5 s in all.
    for (const double hz : {E4, G4, A4, G4, E4, D4, C4, D4, E4, G4, C5, B4, A4, G4, E4, C4}) {
        menu.push_back(Tone(hz, 0.22, Wave::Sine, 0.3));
    }
    return {
        Sound("turn", {Tone(880, 0.08, Sq, 0.3)}),
        Sound("row", {Tone(1047, 0.08), Tone(1319, 0.08), Tone(1568, 0.08)}),
        Sound("start", {Tone(C5, 0.1), Tone(E5, 0.1), Tone(G5, 0.1)}),
        Sound("land", {Tone(196, 0.1, Sq, 0.4)}),
        Sound("entered", {Tone(G5, 0.07), Tone(988, 0.07), Tone(1175, 0.07), Tone(1568, 0.09)}),
        Sound("bite", {Note{520, 360, 0.08, Sq, 0.35}}),
        Sound("drop", {Note{1200, 300, 0.15, Wave::Sine, 0.4}}),
        Sound("shift", {Tone(1760, 0.08, Sq, 0.2)}),
        Sound("notentered", {Tone(G4, 0.15), Tone(311.13, 0.15)}),
        Sound("gamemusic", {Tone(C4, 0.2, Wave::Sine, 0.1)}),
        Sound("menumusic", menu),
        Sound("gameover",
              {Tone(G4, 0.2), Tone(F4, 0.2), Tone(E4, 0.2), Tone(D4, 0.2), Tone(C4, 0.4)}),
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: plimbo-mksdl OUTPUT\n");
        return 2;
    }
    const auto sounds = GameSounds();
    // The returned value is set only on failure. Exit code 1 means the library was not written, 2
    // a wrong command line.
    if (const auto error = plimbo::WriteSoundLibrary(argv[1], sounds)) {
        std::fprintf(stderr, "plimbo-mksdl: %s\n", error->c_str());
        return 1;
    }
    return 0;
}
