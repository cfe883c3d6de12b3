// The list of the game's sounds (sounds/sounds.txt): what each sound is made from, how loud
// its group is and how long it may last.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "rendered_sound.h"

namespace plimbo::mksdl {

struct SoundEntry {
    std::string name;    // stored in the library
    std::string score;   // NAME.abc: played from its MIDI file; empty for an effect
    std::string effect;  // the effect's name in the effects file; empty for a score
    std::string group;   // a loudness group
    double longest = 0;  // seconds
};

struct SoundList {
    std::string effectsFile;             // relative to the list's folder
    std::map<std::string, double> lufs;  // integrated loudness of each group
    std::map<std::string, int> rates;    // samples per second a group is stored at, when
                                         // not kSoundRate: only half of it
    double truePeak = -1;                // dBTP, ceiling of every sound
    std::vector<SoundEntry> sounds;      // in library order
};

// Reads the list. Fails with "LINE: what is wrong" (the file's line number).
std::optional<std::string> ReadSoundList(std::istream& in, SoundList& list);

}  // namespace plimbo::mksdl
