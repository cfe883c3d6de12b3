#include "midi_file.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace plimbo::mksdl {
namespace {

// Reads big-endian numbers and variable-length quantities from a range of bytes; every read
// past the end sets `short_` and gives 0.
class Reader {
  public:
    Reader(const std::uint8_t* begin, const std::uint8_t* end) : at_(begin), end_(end) {}

    bool AtEnd() const { return at_ >= end_; }
    bool Short() const { return short_; }
    std::uint32_t Byte() {
        if (at_ >= end_) {
            short_ = true;
            return 0;
        }
        return *at_++;
    }
    std::uint32_t Big(int bytes) {
        std::uint32_t value = 0;
        for (int k = 0; k < bytes; ++k)
            value = value << 8 | Byte();
        return value;
    }
    std::uint32_t Variable() {  // at most four bytes of seven bits
        std::uint32_t value = 0;
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t b = Byte();
            value = value << 7 | (b & 0x7F);
            if ((b & 0x80) == 0) return value;
        }
        short_ = true;
        return 0;
    }
    void Skip(std::uint32_t bytes) {
        if (bytes > static_cast<std::size_t>(end_ - at_)) {
            short_ = true;
            at_ = end_;
        } else {
            at_ += bytes;
        }
    }
    const std::uint8_t* At() const { return at_; }

  private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
    bool short_ = false;
};

struct TempoChange {
    std::uint32_t tick;
    std::uint32_t microsPerQuarter;
};

// The order of events at one moment: settings before the notes they shape, a note's end
// before a new note (so that a note struck again is heard again).
int Rank(MidiKind kind) {
    return kind == MidiKind::NoteOn ? 2 : kind == MidiKind::NoteOff ? 1 : 0;
}

void SortBySound(std::vector<MidiEvent>& events) {
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return std::tuple(a.seconds, Rank(a.kind)) < std::tuple(b.seconds, Rank(b.kind));
    });
}

// A number from -1 to 1 that depends on the four values alone (splitmix64).
double Scatter(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
    std::uint64_t x =
        ((a * 0x9E3779B97F4A7C15u + b) * 0xBF58476D1CE4E5B9u + c) * 0x94D049BB133111EBu + d;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    x ^= x >> 31;
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 52) - 1;
}

}  // namespace

std::optional<std::string> ReadMidi(const std::vector<std::uint8_t>& bytes,
                                    std::vector<MidiEvent>& events) {
    events.clear();
    Reader file(bytes.data(), bytes.data() + bytes.size());
    if (file.Big(4) != 0x4D546864 || file.Big(4) != 6) return "not a standard MIDI file";
    const std::uint32_t format = file.Big(2);
    const std::uint32_t tracks = file.Big(2);
    const std::uint32_t division = file.Big(2);
    if (file.Short() || format > 1) return "not a MIDI file of format 0 or 1";
    if (division == 0 || (division & 0x8000) != 0) return "its time is not in ticks per beat";

    std::vector<TempoChange> tempi;
    for (std::uint32_t track = 0; track < tracks; ++track) {
        const std::uint32_t id = file.Big(4);
        const std::uint32_t length = file.Big(4);
        if (file.Short()) return "it ends before track " + std::to_string(track);
        if (length > static_cast<std::size_t>(bytes.data() + bytes.size() - file.At())) {
            return "track " + std::to_string(track) + " runs past the end of the file";
        }
        if (id != 0x4D54726B) {  // not "MTrk": a chunk to pass over
            file.Skip(length);
            continue;
        }
        Reader in(file.At(), file.At() + length);
        file.Skip(length);
        std::uint32_t tick = 0;
        std::uint32_t status = 0;
        while (!in.AtEnd()) {
            tick += in.Variable();
            std::uint32_t first = in.Byte();
            if (first == 0xFF) {  // a meta event
                const std::uint32_t type = in.Byte();
                const std::uint32_t size = in.Variable();
                if (type == 0x51 && size == 3) {
                    tempi.push_back({tick, in.Big(3)});
                } else {
                    in.Skip(size);
                }
                if (type == 0x2F) break;  // the end of the track
                continue;
            }
            if (first == 0xF0 || first == 0xF7) {  // system exclusive: not played
                in.Skip(in.Variable());
                continue;
            }
            if (first & 0x80) {
                status = first;
                first = in.Byte();
            } else if (status == 0) {
                return "track " + std::to_string(track) + " has data before any status";
            }
            MidiEvent event;
            event.track = static_cast<int>(track);
            event.tick = tick;
            event.channel = static_cast<std::uint8_t>(status & 0x0F);
            event.data1 = static_cast<int>(first & 0x7F);
            switch (status & 0xF0) {
                case 0x80:
                    event.kind = MidiKind::NoteOff;
                    in.Byte();
                    break;
                case 0x90:
                    event.data2 = static_cast<int>(in.Byte() & 0x7F);
                    event.kind = event.data2 == 0 ? MidiKind::NoteOff : MidiKind::NoteOn;
                    break;
                case 0xA0:  // a key's own pressure: not played
                    in.Byte();
                    continue;
                case 0xB0:
                    event.kind = MidiKind::Control;
                    event.data2 = static_cast<int>(in.Byte() & 0x7F);
                    break;
                case 0xC0:
                    event.kind = MidiKind::Program;
                    break;
                case 0xD0:
                    event.kind = MidiKind::Pressure;
                    break;
                case 0xE0:
                    event.kind = MidiKind::Bend;
                    event.data1 |= static_cast<int>(in.Byte() & 0x7F) << 7;
                    break;
                default:
                    return "track " + std::to_string(track) + " has an unknown event";
            }
            events.push_back(event);
        }
        if (in.Short()) return "track " + std::to_string(track) + " is cut short";
    }
    if (file.Short()) return "the file is cut short";

    // Ticks to seconds, through the tempo changes of every track (120 beats a minute until
    // the first).
    std::stable_sort(tempi.begin(), tempi.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    for (MidiEvent& event : events) {
        double seconds = 0;
        std::uint32_t from = 0;
        double perTick = 0.5 / division;
        for (const TempoChange& change : tempi) {
            if (change.tick >= event.tick) break;
            seconds += (change.tick - from) * perTick;
            from = change.tick;
            perTick = change.microsPerQuarter / 1e6 / division;
        }
        event.seconds = seconds + (event.tick - from) * perTick;
    }
    SortBySound(events);
    return std::nullopt;
}

void Humanise(std::vector<MidiEvent>& events, const Feel& feel) {
    // Each key's notes, by track and channel, in the order they sound; and for each note-on,
    // the moment of the last setting of its channel before it (its instrument, its loudness),
    // which it may not come before.
    std::map<std::tuple<int, int, int>, std::vector<MidiEvent*>> keys;
    std::map<MidiEvent*, double> earliest;
    double settings[16] = {};
    for (MidiEvent& event : events) {
        if (event.kind == MidiKind::NoteOn || event.kind == MidiKind::NoteOff) {
            keys[std::tuple(event.track, int{event.channel}, event.data1)].push_back(&event);
            if (event.kind == MidiKind::NoteOn) earliest[&event] = settings[event.channel];
        } else if (event.kind == MidiKind::Control || event.kind == MidiKind::Program) {
            settings[event.channel] = event.seconds;
        }
    }
    for (auto& [key, notes] : keys) {
        // A note-off ends the oldest note of its key: it moves as that note moved.
        std::vector<double> shifts;  // of the notes sounding, oldest first
        std::vector<double> starts;
        for (MidiEvent* event : notes) {
            if (event->kind == MidiKind::NoteOn) {
                const auto track = static_cast<std::uint64_t>(event->track);
                const auto note = static_cast<std::uint64_t>(event->data1);
                // Most of the variation is the moment's, shared by a chord; a little is the
                // note's own.
                const double together = Scatter(track, event->tick, 0, 1);
                const double alone = Scatter(track, event->tick, note, 2);
                const double early = Scatter(track, event->tick, 0, 3);
                const double spread = Scatter(track, event->tick, note, 4);
                const long change = std::lround(feel.velocity * (0.75 * together + 0.25 * alone));
                event->data2 = static_cast<int>(std::clamp<long>(event->data2 + change, 1, 127));
                const double shift = feel.seconds * (0.85 * early + 0.15 * spread);
                event->seconds = std::max(earliest[event], event->seconds + shift);
                shifts.push_back(shift);
                starts.push_back(event->seconds);
            } else if (!shifts.empty()) {
                event->seconds = std::max(starts.front(), event->seconds + shifts.front());
                shifts.erase(shifts.begin());
                starts.erase(starts.begin());
            }
        }
        // A note ends before the key is struck again, however the two moved.
        double next = HUGE_VAL;
        for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
            if ((*it)->kind == MidiKind::NoteOn) {
                next = (*it)->seconds;
            } else {
                (*it)->seconds = std::min((*it)->seconds, next);
            }
        }
    }
    SortBySound(events);
}

}  // namespace plimbo::mksdl
