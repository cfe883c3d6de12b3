// The list of the game's sounds (sounds/sounds.txt): what each sound is made from, how loud
// its group is and how long it may last; how the scores are played, and what the sounds must
// hold against each other.
#pragma once

#include <istream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "midi_file.h"

namespace plimbo::mksdl {

struct SoundEntry {
    std::string name;    // stored in the library
    std::string score;   // NAME.abc: played from its MIDI file; empty for an effect
    std::string effect;  // the effect's name in the effects file; empty for a score
    std::string group;   // a loudness group
    double longest = 0;  // seconds
};

// A sound that plays again and again, restarted each time, as a held key repeats it: its
// loudest 400 ms must stay under the loudest 400 ms of another.
struct Train {
    std::string sound;     // by name
    double perSecond = 0;  // restarts a second
    std::string under;     // the other sound's name
};

struct SoundList {
    std::string effectsFile;             // relative to the list's folder
    std::map<std::string, double> lufs;  // integrated loudness of each group
    double truePeak = -1;                // dBTP, ceiling of every sound
    Feel feel;                           // the scores' players'
    std::vector<Train> trains;
    // Through a high-pass at `speakerHz`, as a small speaker plays it, each sound of these
    // groups must lose at most `speakerLu` of its loudness.
    double speakerHz = 0;
    double speakerLu = 0;
    std::set<std::string> speakerGroups;
    std::vector<SoundEntry> sounds;  // in library order
};

// Reads the list. Fails with "LINE: what is wrong" (the file's line number).
std::optional<std::string> ReadSoundList(std::istream& in, SoundList& list);

}  // namespace plimbo::mksdl
