#include "score_player.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace plimbo::mksdl {
namespace {

constexpr int kBlockFrames = 512;
// After the last note: how long the release and the reverb may ring, at most, and how
// quiet a block must be to count as the end of it.
constexpr double kLongestTailSeconds = 4;
constexpr float kQuietBlock = 1e-5f;

// fluidsynth's own messages: warnings and errors go to standard error, the rest nowhere.
void Log(int level, const char* message, void*) {
    std::fprintf(stderr, "plimbo-mksdl: fluidsynth %s: %s\n",
                 level <= FLUID_ERR ? "error" : "warning", message);
}

void QuietLogs() {
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, &Log, nullptr);
        fluid_set_log_function(FLUID_ERR, &Log, nullptr);
        fluid_set_log_function(FLUID_WARN, &Log, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

// fluidsynth sets up shared tables (the default modulators among them) when it makes its
// first synthesiser, unguarded: synthesisers are made and deleted one at a time.
std::recursive_mutex& SetUpLock() {
    static std::recursive_mutex lock;  // held while a failed set-up deletes what it made
    return lock;
}

template <class T>
struct Deleter {
    void (*remove)(T*);
    void operator()(T* p) const {
        const std::lock_guard guard(SetUpLock());
        remove(p);
    }
};
template <class T>
using Owned = std::unique_ptr<T, Deleter<T>>;

}  // namespace

std::optional<std::string> RenderScore(const std::string& midiFile, const std::string& soundFont,
                                       const Feel& feel, RenderedSound& sound) {
    std::ifstream in(midiFile, std::ios::binary);
    if (!in) return "cannot read the MIDI file " + midiFile;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<MidiEvent> events;
    if (auto error = ReadMidi(bytes, events)) return midiFile + ": " + *error;
    Humanise(events, feel);

    QuietLogs();
    std::unique_lock setUp(SetUpLock());
    const Owned<fluid_settings_t> settings(new_fluid_settings(), {&delete_fluid_settings});
    if (!settings) return "fluidsynth has no settings";
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kSoundRate);
    fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);
    // Only the instruments a score plays are read from the SoundFont.
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);

    const Owned<fluid_synth_t> synth(new_fluid_synth(settings.get()), {&delete_fluid_synth});
    if (!synth) return "fluidsynth cannot make a synthesiser";
    if (fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
        return "cannot load the SoundFont " + soundFont;
    }
    // The finest of its interpolations: the high notes of the bells and the cymbals stay clean.
    fluid_synth_set_interp_method(synth.get(), -1, FLUID_INTERP_HIGHEST);
    setUp.unlock();

    sound.channels = 2;
    sound.samples.clear();
    float left[kBlockFrames];
    float right[kBlockFrames];
    // Renders up to frame `end`, a block at a time.
    const auto renderTo = [&](std::size_t end) {
        while (sound.Frames() < end) {
            const auto n =
                static_cast<int>(std::min<std::size_t>(kBlockFrames, end - sound.Frames()));
            if (fluid_synth_write_float(synth.get(), n, left, 0, 1, right, 0, 1) != 0) return false;
            for (int k = 0; k < n; ++k) {
                sound.samples.push_back(left[k]);
                sound.samples.push_back(right[k]);
            }
        }
        return true;
    };
    fluid_synth_t* s = synth.get();
    for (const MidiEvent& event : events) {
        if (!renderTo(static_cast<std::size_t>(std::lround(event.seconds * kSoundRate)))) {
            return "fluidsynth failed while playing " + midiFile;
        }
        const int channel = event.channel;
        switch (event.kind) {
            case MidiKind::NoteOn:
                fluid_synth_noteon(s, channel, event.data1, event.data2);
                break;
            case MidiKind::NoteOff:
                fluid_synth_noteoff(s, channel, event.data1);
                break;
            case MidiKind::Control:
                fluid_synth_cc(s, channel, event.data1, event.data2);
                break;
            case MidiKind::Program:
                fluid_synth_program_change(s, channel, event.data1);
                break;
            case MidiKind::Pressure:
                fluid_synth_channel_pressure(s, channel, event.data1);
                break;
            case MidiKind::Bend:
                fluid_synth_pitch_bend(s, channel, event.data1);
                break;
        }
    }
    // The tails of the last notes, until a block is quiet.
    const int tailBlocks = static_cast<int>(kLongestTailSeconds * kSoundRate / kBlockFrames);
    for (int block = 0; block < tailBlocks; ++block) {
        if (!renderTo(sound.Frames() + kBlockFrames)) {
            return "fluidsynth failed while playing " + midiFile;
        }
        const auto loudest =
            std::max_element(sound.samples.end() - 2 * kBlockFrames, sound.samples.end(),
                             [](float a, float b) { return std::abs(a) < std::abs(b); });
        if (std::abs(*loudest) < kQuietBlock) break;
    }
    return std::nullopt;
}

}  // namespace plimbo::mksdl
