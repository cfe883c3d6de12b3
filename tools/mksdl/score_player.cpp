#include "score_player.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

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
                                       RenderedSound& sound) {
    QuietLogs();
    std::unique_lock setUp(SetUpLock());
    const Owned<fluid_settings_t> settings(new_fluid_settings(), {&delete_fluid_settings});
    if (!settings) return "fluidsynth has no settings";
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kSoundRate);
    // The player follows the samples rendered, not the clock: as fast as the machine goes.
    fluid_settings_setstr(settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(settings.get(), "synth.lock-memory", 0);
    fluid_settings_setint(settings.get(), "synth.cpu-cores", 1);

    const Owned<fluid_synth_t> synth(new_fluid_synth(settings.get()), {&delete_fluid_synth});
    if (!synth) return "fluidsynth cannot make a synthesiser";
    if (fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED) {
        return "cannot load the SoundFont " + soundFont;
    }
    const Owned<fluid_player_t> player(new_fluid_player(synth.get()), {&delete_fluid_player});
    if (!player || fluid_player_add(player.get(), midiFile.c_str()) == FLUID_FAILED) {
        return "cannot read the MIDI file " + midiFile;
    }
    if (fluid_player_play(player.get()) == FLUID_FAILED) return "cannot play " + midiFile;
    setUp.unlock();

    sound.channels = 2;
    sound.samples.clear();
    float left[kBlockFrames];
    float right[kBlockFrames];
    const auto append = [&] {
        if (fluid_synth_write_float(synth.get(), kBlockFrames, left, 0, 1, right, 0, 1) != 0) {
            return false;
        }
        for (int k = 0; k < kBlockFrames; ++k) {
            sound.samples.push_back(left[k]);
            sound.samples.push_back(right[k]);
        }
        return true;
    };
    while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING) {
        if (!append()) return "fluidsynth failed while playing " + midiFile;
    }
    const int tailBlocks = static_cast<int>(kLongestTailSeconds * kSoundRate / kBlockFrames);
    for (int block = 0; block < tailBlocks; ++block) {
        if (!append()) return "fluidsynth failed while playing " + midiFile;
        const auto loudest =
            std::max_element(sound.samples.end() - 2 * kBlockFrames, sound.samples.end(),
                             [](float a, float b) { return std::abs(a) < std::abs(b); });
        if (std::abs(*loudest) < kQuietBlock) break;
    }
    return std::nullopt;
}

}  // namespace plimbo::mksdl
