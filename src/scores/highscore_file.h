// The high-score file "highscr.qwe": 27 text lines, the 18 numbers of the nine
// entries (level, score, level, score, ...) and then the nine display rows.
#pragma once

#include <optional>
#include <string>

#include "scores/file_layer.h"
#include "scores/highscores.h"

namespace plimbo {

inline constexpr const char* kHighScoreFileName = "highscr.qwe";
// The save writes here first and then renames it to the table file.
inline constexpr const char* kHighScoreTempName = "highscr.$$$";

// The whole file as the save writes it: 27 lines, each ending in CR LF.
std::string HighScoreFileText(const THighScores& scores, const THighScoreRows& rows);

// Reads the table file. A file that cannot be opened or read at all gives every entry
// level 1 and score 0, leaves the rows and returns nullopt. Otherwise the 18 numbers are
// stored one by one in file order; at the first line that is no number the load stops
// and returns "'<line>' is not a valid integer value" (entries stored so far keep their
// new values, the rest and the rows what they held). Then the 9 row lines replace the
// rows; lines missing at the end give empty rows. A read error part way returns its
// strerror text. Returns the text to show in a message box, or nullopt.
std::optional<std::string> LoadHighScoreFile(FileLayer& files, THighScores& scores,
                                             THighScoreRows& rows);

// Writes the table to "highscr.$$$", brings it onto the disk and renames it over
// "highscr.qwe". A failure to create, write, flush or close "highscr.$$$" returns its
// strerror text and leaves "highscr.qwe" as it was; a failed rename is ignored.
std::optional<std::string> SaveHighScoreFile(FileLayer& files, const THighScores& scores,
                                             const THighScoreRows& rows);

}  // namespace plimbo
