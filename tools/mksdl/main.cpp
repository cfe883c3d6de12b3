// plimbo-mksdl: makes the game's sound library from its sources in sounds/: scores played by a
// General MIDI SoundFont and effects of our own synthesiser, each brought to its group's
// loudness under a true-peak ceiling, written as 16-bit PCM at 44,100 Hz.
//
//   plimbo-mksdl --list sounds/sounds.txt --midi DIR --soundfont FILE.sf2 --out dat/plimbo.sdl
//                [--wav DIR]
//
// --midi holds each score's MIDI file (NAME.abc made into NAME.mid by abc2midi); --wav also
// writes every sound as a WAV file, to listen to. Prints each sound's length, loudness (also
// through a small speaker's high-pass) and true peak, the loudness of each train of repeats
// against the sound it must stay under, and the long sounds' loudness range; fails when a
// train or a small speaker's loudness is out of bounds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "effect_synth.h"
#include "mastering.h"
#include "score_player.h"
#include "sound/sound_library.h"
#include "sound_library_writer.h"
#include "sound_list.h"
#include "wave_file.h"

namespace {

using namespace plimbo::mksdl;
namespace fs = std::filesystem;

struct Options {
    std::string list, midi, soundFont, out, wav;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    const std::map<std::string, std::string*> fields{{"--list", &options.list},
                                                     {"--midi", &options.midi},
                                                     {"--soundfont", &options.soundFont},
                                                     {"--out", &options.out},
                                                     {"--wav", &options.wav}};
    for (int k = 1; k + 1 < argc; k += 2) {
        const auto it = fields.find(argv[k]);
        if (it == fields.end()) return false;
        *it->second = argv[k + 1];
    }
    return argc % 2 == 1 && !options.list.empty() && !options.midi.empty() &&
           !options.soundFont.empty() && !options.out.empty();
}

// One sound, made and mastered.
struct Made {
    std::optional<std::string> error;
    RenderedSound sound;
    MasterReport report;
};

Made Make(const SoundEntry& entry, const SoundList& list, const EffectBook& effects,
          const Options& options) {
    Made made;
    if (!entry.score.empty()) {
        const fs::path midi =
            fs::path(options.midi) / fs::path(entry.score).replace_extension(".mid");
        made.error = RenderScore(midi.string(), options.soundFont, list.feel, made.sound);
        if (made.error) return made;
    } else {
        const auto it = effects.find(entry.effect);
        if (it == effects.end()) {
            made.error = list.effectsFile + " has no effect named " + entry.effect;
            return made;
        }
        made.sound = RenderEffect(it->second);
    }
    TrimSilence(made.sound);
    FitLength(made.sound, entry.longest);
    made.error = Master(made.sound, list.lufs.at(entry.group), list.truePeak, made.report);
    return made;
}

plimbo::TSoundRecord Record(const SoundEntry& entry, const std::vector<std::int16_t>& pcm,
                            int channels, int rate) {
    plimbo::TSoundRecord record;
    const auto block = static_cast<std::uint16_t>(channels * 2);
    const auto perSecond = static_cast<std::uint32_t>(rate);
    record.Format = plimbo::TSoundFormat{
        1, static_cast<std::uint16_t>(channels), perSecond, perSecond * block, block, 16, 0};
    record.Name = entry.name;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pcm.size() * 2);
    for (const std::int16_t s : pcm) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    record.Data = bytes;
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: plimbo-mksdl --list LIST --midi DIR --soundfont FILE --out FILE "
                     "[--wav DIR]\n");
        return 2;
    }
    const auto fail = [](const std::string& where, const std::string& what) {
        std::fprintf(stderr, "plimbo-mksdl: %s: %s\n", where.c_str(), what.c_str());
        return 1;
    };

    SoundList list;
    std::ifstream listFile(options.list);
    if (!listFile) return fail(options.list, "cannot read it");
    if (auto error = ReadSoundList(listFile, list)) return fail(options.list, *error);
    EffectBook effects;
    if (!list.effectsFile.empty()) {
        const fs::path path = fs::path(options.list).parent_path() / list.effectsFile;
        std::ifstream effectsFile(path);
        if (!effectsFile) return fail(path.string(), "cannot read it");
        if (auto error = ReadEffects(effectsFile, effects)) return fail(path.string(), *error);
    }

    // Every sound on a thread of its own: the scores take most of the time.
    std::vector<Made> made(list.sounds.size());
    std::vector<std::thread> workers;
    for (std::size_t k = 0; k < list.sounds.size(); ++k) {
        workers.emplace_back([&, k] { made[k] = Make(list.sounds[k], list, effects, options); });
    }
    for (std::thread& worker : workers)
        worker.join();

    int failed = 0;
    for (std::size_t k = 0; k < list.sounds.size(); ++k) {
        if (made[k].error) {
            failed = fail(options.list, "sound " + std::to_string(k) + " (" + list.sounds[k].name +
                                            "): " + *made[k].error);
        }
    }
    if (failed != 0) return failed;

    // Each sound as the library holds it, in 16 bits, and as a small speaker plays it.
    std::vector<RenderedSound> stored;
    std::vector<plimbo::TSoundRecord> records;
    std::printf(
        "plimbo-mksdl: sound  name        seconds   LUFS  speaker   dBTP  limited  "
        "unlimited\n");
    for (std::size_t k = 0; k < list.sounds.size(); ++k) {
        const SoundEntry& entry = list.sounds[k];
        const std::vector<std::int16_t> pcm = ToPcm16(made[k].sound);
        stored.push_back(FromPcm16(pcm, made[k].sound.channels));
        const MasterReport& r = made[k].report;
        // Without a small speaker in the list, the full band.
        const double speaker = list.speakerHz > 0
                                   ? Measure(HighPassed(stored.back(), list.speakerHz)).integrated
                                   : r.after.integrated;
        std::printf("plimbo-mksdl: %5zu  %-11s %7.3f %6.1f %7.1f %6.2f %5.1f dB %6.1f\n", k,
                    entry.name.c_str(), made[k].sound.Seconds(), r.after.integrated, speaker,
                    r.after.truePeak, r.limitedDb, r.unlimited);
        if (list.speakerGroups.contains(entry.group) &&
            r.after.integrated - speaker > list.speakerLu) {
            char reason[160];
            std::snprintf(reason, sizeof reason,
                          "sound %zu (%s) loses %.1f LU through a small speaker, more than %g", k,
                          entry.name.c_str(), r.after.integrated - speaker, list.speakerLu);
            failed = fail(options.list, reason);
        }
        if (!options.wav.empty()) {
            const fs::path wav = fs::path(options.wav) / (entry.name + ".wav");
            if (auto error =
                    WriteWave(wav.string(), pcm, made[k].sound.channels, made[k].sound.rate)) {
                return fail(wav.string(), *error);
            }
        }
        records.push_back(Record(entry, pcm, made[k].sound.channels, made[k].sound.rate));
    }
    if (list.speakerHz > 0) {
        std::printf("plimbo-mksdl: (speaker: the loudness through a %.0f Hz high-pass)\n",
                    list.speakerHz);
    }
    for (std::size_t k = 0; k < list.sounds.size(); ++k) {
        if (stored[k].Seconds() >= 10) {
            std::printf("plimbo-mksdl: %s: loudness range %.1f LU\n", list.sounds[k].name.c_str(),
                        LoudnessRange(stored[k]));
        }
    }
    const auto byName = [&](const std::string& name) -> const RenderedSound& {
        std::size_t k = 0;
        while (list.sounds[k].name != name)
            ++k;
        return stored[k];
    };
    for (const Train& train : list.trains) {
        const double loudest = LoudestMomentary(Repeated(byName(train.sound), train.perSecond, 3));
        const double other = LoudestMomentary(byName(train.under));
        std::printf(
            "plimbo-mksdl: %s restarted %g times a second: %.1f LUFS at its loudest "
            "(400 ms), %s %.1f\n",
            train.sound.c_str(), train.perSecond, loudest, loudest < other ? "under" : "NOT under",
            other);
        if (loudest >= other) {
            failed = fail(options.list, train.sound + " held is louder than " + train.under);
        }
    }
    if (failed != 0) return failed;
    if (auto error = plimbo::WriteSoundLibrary(options.out, records)) {
        return fail(options.out, *error);
    }
    return 0;
}
