/*
 * Finds pair kerning straight in the raw bytes of a GPOS table. The constructor follows the
 * feature list to the lookup list and keeps only the byte offsets of the pair adjustment
 * subtables, grouped by lookup; Between decodes those subtables anew on each call. Offsets kept
 * here count from the start of gpos_, so each one read from the data has its own table's position
 * added. Reads end in U16, which gives 0 past the end, so a bad offset yields zeros instead of a
 * stray access.
 */
#include "text/kerning.h"

#include <algorithm>
#include <bit>
#include <set>

namespace plimbo::text {

namespace {

constexpr std::uint32_t kKernTag = 0x6b65726e;  // 'kern'
constexpr unsigned kPairAdjustment = 2;
constexpr unsigned kExtension = 9;
constexpr unsigned kXAdvance = 0x0004;  // in a value record's format

// Bytes of a value record of this format: two for each field it has.
std::size_t RecordSize(unsigned format) {
    // Only the low eight bits name fields: a format of 0x0005 has two of them and so takes 4
    // bytes.
    return 2 * static_cast<std::size_t>(std::popcount(format & 0xffu));
}

}  // namespace

PairKerning::PairKerning(std::vector<std::uint8_t> gpos) : gpos_(std::move(gpos)) {
    // An empty table reads as 0 here as well, which leaves lookups_ empty and the object without
    // kerning.
    if (U16(0) != 1) return;  // version 1.0 or 1.1
    const std::size_t features = U16(6);
    const std::size_t lookupList = U16(8);
    // An offset of 0 stands for an absent list; following it would read the header as if it were
    // one.
    if (features == 0 || lookupList == 0) return;
    // The kern feature's lookups in every script and language: the game's faces are Latin.
    std::set<unsigned> lookups;
    const std::size_t featureCount = Fitting(features + 2, U16(features), 6);
    for (std::size_t k = 0; k < featureCount; ++k) {
        // A record is a 4-byte tag and a 2-byte offset that counts from the feature list, not from
        // the record.
        const std::size_t record = features + 2 + 6 * k;
        if (U32(record) != kKernTag) continue;
        const std::size_t feature = features + U16(record + 4);
        const std::size_t count = Fitting(feature + 4, U16(feature + 2), 2);
        // Several kern features may name the same lookup; the set keeps it once, so that Between
        // does not add its value twice.
        for (std::size_t j = 0; j < count; ++j)
            lookups.insert(U16(feature + 4 + 2 * j));
    }
    // Every subtable has an offset of two bytes of its own in a lookup: a table that names
    // more is damaged, and its lookups are read no further. Kerning costs a look at each.
    const std::size_t mostSubtables = gpos_.size() / 2;
    const unsigned lookupCount = U16(lookupList);
    for (const unsigned index : lookups) {  // in the order of the lookup list
        if (index >= lookupCount) continue;
        const std::size_t lookup = lookupList + U16(lookupList + 2 + 2 * std::size_t{index});
        const unsigned type = U16(lookup);
        const std::size_t count = Fitting(lookup + 6, U16(lookup + 4), 2);
        // subtables_ is shared by the lookups, so this one's range begins where the list ends now.
        const std::size_t first = subtables_.size();
        for (std::size_t k = 0; k < count && subtables_.size() < mostSubtables; ++k) {
            std::size_t subtable = lookup + U16(lookup + 6 + 2 * k);
            unsigned kind = type;
            // An extension subtable only wraps another one, giving its real type and a 32-bit
            // offset from the wrapper's own start. The type has to be read before subtable moves
            // on.
            if (kind == kExtension && U16(subtable) == 1) {
                kind = U16(subtable + 2);
                subtable += U32(subtable + 4);
            }
            if (kind == kPairAdjustment) subtables_.push_back(subtable);
        }
        // A lookup without pair adjustments gets no range, which lets Empty() judge by lookups_
        // alone.
        if (subtables_.size() > first) lookups_.emplace_back(first, subtables_.size());
    }
}

int PairKerning::Between(unsigned left, unsigned right) const {
    int total = 0;
    for (const auto& [first, last] : lookups_) {
        for (std::size_t k = first; k < last; ++k) {
            int value = 0;
            if (PairValue(subtables_[k], left, right, value)) {
                total += value;
                // A covered pair ends the search even when its value is 0, so an exact pair in an
                // early subtable can override the class kerning of a later one.
                break;
            }
        }
    }
    return total;
}

// Format 1 lists the second glyphs for each covered first glyph; format 2 is a matrix over classes
// of glyphs. value is written only when the result is true.
bool PairKerning::PairValue(std::size_t at, unsigned left, unsigned right, int& value) const {
    const unsigned format = U16(at);
    const int covered = CoverageIndex(at + U16(at + 2), left);
    // This must come before the class lookup of format 2, where a glyph that is not named still
    // gets class 0 and would seem to match.
    if (covered < 0) return false;
    const unsigned first = U16(at + 4);
    const unsigned second = U16(at + 6);
    // Where the first glyph's advance lies in its record, if the record has it.
    const std::size_t advance = RecordSize(first & (kXAdvance - 1));
    // Fields lie in the order of their format bits: with 0x0005 one field precedes the advance,
    // which is then 2 bytes into the record. A record without an advance still counts as found,
    // with 0.
    const auto advanceIn = [&](std::size_t record) {
        return (first & kXAdvance) != 0 ? S16(record + advance) : 0;
    };
    if (format == 1) {
        if (static_cast<unsigned>(covered) >= U16(at + 8)) return false;
        const std::size_t set = at + U16(at + 10 + 2 * static_cast<std::size_t>(covered));
        // A pair is the second glyph's number and then the value records of both glyphs, either of
        // which may be empty.
        const std::size_t size = 2 + RecordSize(first) + RecordSize(second);
        // Sorted by the second glyph.
        std::size_t low = 0;
        // The count is used as it stands: halving at most 65535 pairs ends within 16 steps.
        std::size_t high = U16(set);
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            const std::size_t pair = set + 2 + middle * size;
            const unsigned glyph = U16(pair);
            if (glyph == right) {
                value = advanceIn(pair + 2);
                return true;
            }
            if (glyph < right) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return false;
    }
    if (format == 2) {
        const unsigned one = ClassOf(at + U16(at + 8), left);
        const unsigned two = ClassOf(at + U16(at + 10), right);
        const unsigned ones = U16(at + 12);
        const unsigned twos = U16(at + 14);
        if (one >= ones || two >= twos) return false;
        const std::size_t size = RecordSize(first) + RecordSize(second);
        // The matrix starts 16 bytes in, with a row for each first class. For classes 1 and 2,
        // with twos 3 and records of 2 bytes, the entry is 1 * 3 + 2 = 5, at byte 26.
        value = advanceIn(at + 16 + (std::size_t{one} * twos + two) * size);
        return true;
    }
    return false;
}

// The result is the glyph's rank among the covered ones, by which PairValue picks the pair set in
// format 1.
int PairKerning::CoverageIndex(std::size_t at, unsigned glyph) const {
    const unsigned format = U16(at);
    const std::size_t count = U16(at + 2);
    if (format == 1) {
        std::size_t low = 0;
        std::size_t high = count;
        while (low < high) {  // glyphs, sorted
            const std::size_t middle = (low + high) / 2;
            const unsigned g = U16(at + 4 + 2 * middle);
            if (g == glyph) return static_cast<int>(middle);
            if (g < glyph) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return -1;
    }
    if (format == 2) {
        const std::size_t range = RangeRecord(at + 4, count, glyph);
        if (range == kNoRange) return -1;
        // A range stores the index of its first glyph: if glyphs 40 to 50 start at index 7, glyph
        // 43 has index 10.
        return static_cast<int>(U16(range + 4) + (glyph - U16(range)));
    }
    return -1;
}

unsigned PairKerning::ClassOf(std::size_t at, unsigned glyph) const {
    const unsigned format = U16(at);
    if (format == 1) {
        // Format 1 is a plain array of classes for consecutive glyphs from start on.
        const unsigned start = U16(at + 2);
        if (glyph < start || glyph - start >= U16(at + 4)) return 0;
        return U16(at + 6 + 2 * std::size_t{glyph - start});
    }
    if (format == 2) {
        const std::size_t range = RangeRecord(at + 4, U16(at + 2), glyph);
        if (range != kNoRange) return U16(range + 4);
    }
    return 0;  // every glyph not named is of class 0
}

std::size_t PairKerning::Fitting(std::size_t at, std::size_t count, std::size_t bytes) const {
    // Keeps the subtraction below from wrapping. With 100 bytes, 4 records of 6 bytes from 90 on
    // give 10 / 6 = 1.
    if (at >= gpos_.size()) return 0;
    return std::min(count, (gpos_.size() - at) / bytes);
}

std::size_t PairKerning::RangeRecord(std::size_t records, std::size_t count, unsigned glyph) const {
    std::size_t low = 0;
    std::size_t high = count;
    while (low < high) {  // ranges of 6 bytes: first glyph, last glyph, value; sorted
        const std::size_t middle = (low + high) / 2;
        const std::size_t range = records + 6 * middle;
        if (glyph < U16(range)) {
            high = middle;
        } else if (glyph > U16(range + 2)) {
            low = middle + 1;
        } else {
            return range;
        }
    }
    return kNoRange;
}

unsigned PairKerning::U16(std::size_t at) const {
    // Compared by subtraction, since at + 2 could overflow; the first test keeps the difference
    // from wrapping.
    if (at > gpos_.size() || gpos_.size() - at < 2) return 0;
    return (unsigned{gpos_[at]} << 8) | gpos_[at + 1];
}

int PairKerning::S16(std::size_t at) const {
    // The narrowing makes the upper half of the range negative: 0xffec becomes -20.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(U16(at)));
}

std::uint32_t PairKerning::U32(std::size_t at) const {
    return (std::uint32_t{U16(at)} << 16) | U16(at + 2);
}

}  // namespace plimbo::text
