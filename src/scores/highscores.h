// The nine-place high-score table: entries, display rows, ranking and insertion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plimbo {

// One result: the level reached and the score.
struct THighScore {
    std::int32_t Level = 0;
    std::int32_t Score = 0;
};

// The longest name the name box takes, in bytes: with the level and score in front, its row
// stays within the 4,096 bytes that the file's reader keeps of a line, so that it loads back.
inline constexpr std::size_t kLongestName = 4000;

// The table's places: 1, the best, ... 9.
inline constexpr int kPlaces = 9;

// Place 1 (the best) at index 0, place 9 at index 8.
using THighScores = std::array<THighScore, kPlaces>;

// The nine lines the high-score list shows; row k belongs to entry k.
using THighScoreRows = std::array<std::string, kPlaces>;

// True when a beats b: a higher level, or the same level and a higher score.
// Equal results do not rank above each other, so the older entry keeps its place.
bool RanksAbove(const THighScore& a, const THighScore& b);

// The rows the list shows before any file has been read: a pyramid of dots.
THighScoreRows DottedRows();

// The row of a new entry: the level piece ("12 L  "), blanks that right-align the
// score in five characters, the score text as the score label shows it, " P ", the name.
std::string DisplayRow(std::int32_t level, std::string_view scoreText, std::string_view name);

// True when a finished game enters the table: it ranks above place 9.
bool Qualifies(const THighScores& scores, THighScore result);

// Puts result and its row in place 9, then moves it up in one pass from the bottom,
// exchanging entries and rows b and b-1 whenever entry b ranks above entry b-1.
void InsertResult(THighScores& scores, THighScoreRows& rows, THighScore result, std::string row);

}  // namespace plimbo
