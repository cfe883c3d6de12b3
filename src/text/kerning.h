// Pair kerning from a font's GPOS table: the pair adjustments of its 'kern' feature, which is
// where today's fonts keep their kerning (FreeType itself reads only the old kern table).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace plimbo::text {

class PairKerning {
  public:
    PairKerning() = default;
    // From the bytes of a GPOS table. A damaged table reads as far as it holds together:
    // every read is checked against its size, and what lies beyond gives no kerning.
    explicit PairKerning(std::vector<std::uint8_t> gpos);

    // Whether the table holds any pair adjustments for kerning.
    bool Empty() const { return lookups_.empty(); }
    // The change to the advance of glyph `left` when glyph `right` follows, in font units:
    // the sum over the kerning lookups, each giving the value of its first subtable that
    // covers the pair.
    int Between(unsigned left, unsigned right) const;

  private:
    // The value of the pair adjustment subtable at `at` for the pair, if it covers it.
    bool PairValue(std::size_t at, unsigned left, unsigned right, int& value) const;
    int CoverageIndex(std::size_t at, unsigned glyph) const;  // -1: not covered
    unsigned ClassOf(std::size_t at, unsigned glyph) const;
    // The range record of `count` sorted ones at `records` (coverage and class tables share
    // them) that holds the glyph; kNoRange when none does.
    static constexpr std::size_t kNoRange = static_cast<std::size_t>(-1);
    std::size_t RangeRecord(std::size_t records, std::size_t count, unsigned glyph) const;
    // How many of `count` records of `bytes` each from `at` lie within the table: those that
    // a damaged table names beyond its end are not read.
    std::size_t Fitting(std::size_t at, std::size_t count, std::size_t bytes) const;
    unsigned U16(std::size_t at) const;
    int S16(std::size_t at) const;
    std::uint32_t U32(std::size_t at) const;

    std::vector<std::uint8_t> gpos_;
    std::vector<std::size_t> subtables_;  // pair adjustments, lookup by lookup
    std::vector<std::pair<std::size_t, std::size_t>> lookups_;  // ranges of subtables_
};

}  // namespace plimbo::text
