// A standard MIDI file (what abc2midi makes of a score) as the events a synthesiser plays, each
// at its time in seconds; and the small, repeatable variations of a human player laid over
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plimbo::mksdl {

enum class MidiKind : std::uint8_t { Control, Program, Pressure, Bend, NoteOff, NoteOn };

struct MidiEvent {
    double seconds = 0;  // from the start of the piece
    int track = 0;       // of the file, counted from 0
    std::uint32_t tick = 0;
    MidiKind kind = MidiKind::Control;
    std::uint8_t channel = 0;  // 0 ... 15; 9 is the drums'
    int data1 = 0;             // key, controller or program; the bend, 0 ... 16383
    int data2 = 0;             // velocity (1 ... 127 for a note-on) or controller value
};

// The events of every track, in the order they sound (at one moment: controllers and
// programs first, then note-offs, then note-ons). A note-on of velocity 0 is read as a
// note-off. Fails with the reason for a file that is not a standard MIDI file, or is cut short.
std::optional<std::string> ReadMidi(const std::vector<std::uint8_t>& bytes,
                                    std::vector<MidiEvent>& events);

// How far a player strays from the written notes.
struct Feel {
    int velocity = 0;    // each note-on louder or softer by up to this
    double seconds = 0;  // each note early or late by up to this; the note keeps its length
};

// Lays the feel over the events: the notes a track strikes at one moment (a chord) move
// together, each a little on its own; the same events always get the same variations. Keeps
// the events in the order they sound; no note comes before a setting of its channel (its
// instrument, its loudness) that was written before it, nor sounds past the next stroke of
// its key.
void Humanise(std::vector<MidiEvent>& events, const Feel& feel);

}  // namespace plimbo::mksdl
