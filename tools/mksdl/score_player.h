// Plays a standard MIDI file through a General MIDI SoundFont with libfluidsynth, faster
// than real time, into a stereo sound, with a player's feel laid over its notes.
#pragma once

#include <optional>
#include <string>

#include "midi_file.h"
#include "rendered_sound.h"

namespace plimbo::mksdl {

// The whole piece with the tails of its last notes, from a synthesiser of its own (so every
// score starts from the same state, and scores may render side by side on several threads);
// the same every time. Fails with the reason.
std::optional<std::string> RenderScore(const std::string& midiFile, const std::string& soundFont,
                                       const Feel& feel, RenderedSound& sound);

}  // namespace plimbo::mksdl
