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

// Reads the table file. No such file gives every entry level 1 and score 0, leaves the
// rows and returns nullopt. A file that is there but cannot be opened or read at all (no
// permission, a folder, a pipe or a device) does the same and returns the platform's text
// for it. Otherwise the 18 numbers are stored one by one in file order; at the first line
// that is no number the load stops and returns "'<line>' is not a valid integer value"
// (entries stored so far keep their new values, the rest and the rows what they held).
// Then the 9 row lines replace the rows; lines missing at the end give empty rows. A read
// error part way returns its text. Only the first kMostBytesRead bytes are read, and each
// line is cut to kLongestLine bytes. Returns the text to show in a message box, or nullopt.
std::optional<std::string> LoadHighScoreFile(TFileLayer& files, THighScores& scores,
                                             THighScoreRows& rows);

// Writes the table to a new "highscr.$$$" (a stale one, or a link of that name, is removed
// first), brings it onto the disk, renames it over "highscr.qwe" and brings the folder onto
// the disk. The first step that fails returns its text: "highscr.qwe" is then left as it
// was, and after a failed rename the new table stays in "highscr.$$$".
std::optional<std::string> SaveHighScoreFile(TFileLayer& files, const THighScores& scores,
                                             const THighScoreRows& rows);

}  // namespace plimbo
