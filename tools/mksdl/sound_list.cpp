/*
 * Reads the list line by line: the first word picks a setting, and a line with any other first
 * word is a sound. A sound line is checked against the effects file and the loudness groups read
 * so far, so those lines must stand above it. Trains and small-speaker groups are checked after
 * the last line, so they may name what comes later. The first fault ends the reading, with the
 * list filled up to that point.
 */
#include "sound_list.h"

#include <cmath>
#include <sstream>

#include "sound/sound_library.h"
#include "text_fields.h"

namespace plimbo::mksdl {
namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    // The text must be longer than the ending, so a bare ".abc" with no name before it does not
    // count.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::optional<std::string> ReadSoundList(std::istream& in, SoundList& list) {
    std::string line;
    // The count goes up in the loop header, so lines skipped by `continue` are still numbered.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = std::to_string(number) + ": ";
        // A '#' starts a comment anywhere in the line, so no field can hold one. Without a '#',
        // find gives npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "effects") {
            if (w.size() != 2) return where + "effects FILE";
            list.effectsFile = w[1];
        } else if (w[0] == "loudness") {
            // A wrong number of fields becomes nullopt like a bad number, so one test and one
            // message cover both, and w[2] is not read when it is missing.
            const auto lufs = w.size() == 3 ? Number(w[2]) : std::nullopt;
            if (!lufs || *lufs > 0 || *lufs < -70) return where + "loudness GROUP LUFS";
            list.lufs[w[1]] = *lufs;
        } else if (w[0] == "feel") {
            const auto velocity = w.size() == 3 ? Number(w[1]) : std::nullopt;
            const auto ms = w.size() == 3 ? Number(w[2]) : std::nullopt;
            if (!velocity || !ms || *velocity < 0 || *velocity > 40 || *ms < 0 || *ms > 30) {
                return where + "feel VELOCITY MILLISECONDS (0 to 40, 0 to 30)";
            }
            // The velocity loses its fraction, 12.7 becoming 12, and the milliseconds are stored
            // as seconds, 15 becoming 0.015.
            list.feel = {static_cast<int>(*velocity), *ms / 1000};
        } else if (w[0] == "train") {
            const auto perSecond = w.size() == 5 ? Number(w[2]) : std::nullopt;
            if (!perSecond || *perSecond < 1 || *perSecond > 100 || w[3] != "under") {
                return where + "train NAME PER_SECOND under NAME";
            }
            list.trains.push_back({w[1], *perSecond, w[4]});
        } else if (w[0] == "small-speaker") {
            // Four words at least, so that one group or more follows the two numbers.
            const auto hz = w.size() >= 4 ? Number(w[1]) : std::nullopt;
            const auto lu = w.size() >= 4 ? Number(w[2]) : std::nullopt;
            if (!hz || !lu || *hz < 20 || *hz > 2000 || *lu <= 0) {
                return where + "small-speaker HZ LU GROUP...";
            }
            list.speakerHz = *hz;
            list.speakerLu = *lu;
            // A later small-speaker line replaces these groups, while train lines add up.
            list.speakerGroups = {w.begin() + 3, w.end()};
        } else if (w[0] == "true-peak") {
            const auto peak = w.size() == 2 ? Number(w[1]) : std::nullopt;
            if (!peak || *peak > 0) return where + "true-peak DBTP (0 or below)";
            list.truePeak = *peak;
        } else {
            if (w.size() != 4) return where + "NAME SOURCE GROUP LONGEST";
            SoundEntry entry;
            entry.name = w[0];
            if (entry.name.size() >= kSoundNameFieldSize) {
                return where + "the name " + entry.name + " is longer than 11 characters";
            }
            const std::string& source = w[1];
            const auto colon = source.find(':');
            // The ending is tested before the colon, so a source with both is a score. With
            // "effects FILE" naming fx.txt, "fx.txt:boing" gives the effect "boing".
            if (EndsWith(source, ".abc")) {
                entry.score = source;
            } else if (colon != std::string::npos && source.substr(0, colon) == list.effectsFile) {
                entry.effect = source.substr(colon + 1);
            } else {
                return where + "the source " + source + " is neither NAME.abc nor " +
                       (list.effectsFile.empty() ? "an effect (name the effects file first)"
                                                 : list.effectsFile + ":NAME");
            }
            entry.group = w[2];
            if (!list.lufs.contains(entry.group)) {
                return where + "the group " + entry.group + " has no loudness line before it";
            }
            const auto longest = Number(w[3]);
            if (!longest || *longest <= 0 || *longest > 120) {
                return where + "LONGEST is seconds, above 0 and at most 120";
            }
            entry.longest = *longest;
            list.sounds.push_back(entry);
        }
    }
    if (list.sounds.empty()) return "the list names no sounds";
    const auto named = [&list](const std::string& name) {
        for (const SoundEntry& entry : list.sounds) {
            if (entry.name == name) return true;
        }
        return false;
    };
    // Both names of a train must be sounds of the list, wherever they stand in it.
    for (const Train& train : list.trains) {
        for (const std::string& name : {train.sound, train.under}) {
            if (!named(name)) return "the train of " + train.sound + " names no sound " + name;
        }
    }
    for (const std::string& group : list.speakerGroups) {
        if (!list.lufs.contains(group)) return "small-speaker names no group " + group;
    }
    return std::nullopt;
}

}  // namespace plimbo::mksdl
