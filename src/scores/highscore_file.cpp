// The high-score file "highscr.qwe": loading and saving the table.
#include "scores/highscore_file.h"

#include <cerrno>

#include "scores/line_reader.h"
#include "scores/number_line.h"

namespace plimbo {

std::string HighScoreFileText(const THighScores& scores, const THighScoreRows& rows) {
    std::string text;
    for (const THighScore& entry : scores) {
        text += std::to_string(entry.Level) + "\r\n";
        text += std::to_string(entry.Score) + "\r\n";
    }
    for (const std::string& row : rows) {
        text += row;
        text += "\r\n";
    }
    return text;
}

std::optional<std::string> LoadHighScoreFile(TFileLayer& files, THighScores& scores,
                                             THighScoreRows& rows) {
    // No table yet (or none that can be read): every place is level 1 with 0 points.
    const auto useDefaults = [&scores] { scores.fill(THighScore{1, 0}); };
    if (const int error = files.OpenForReading(kHighScoreFileName)) {
        useDefaults();
        // A table that is there but cannot be read is told of: the next save replaces it.
        if (error == ENOENT) return std::nullopt;
        return FileErrorText(error);
    }
    TLineReader reader(files);
    std::string line;
    for (std::size_t i = 0; i < 2 * scores.size(); ++i) {
        if (const int error = reader.ReadLine(line)) {
            files.Close();
            // Not a byte could be read: the same as a file that cannot be opened.
            if (!reader.AnyReadWorked()) useDefaults();
            return FileErrorText(error);
        }
        const std::optional<std::int32_t> number = ParseNumberLine(line);
        if (!number) {
            files.Close();
            return "'" + line + "' is not a valid integer value";
        }
        THighScore& entry = scores[i / 2];
        (i % 2 == 0 ? entry.Level : entry.Score) = *number;
    }
    for (std::string& row : rows) {
        if (const int error = reader.ReadLine(line)) {
            files.Close();
            return FileErrorText(error);
        }
        row = line;
    }
    files.Close();
    return std::nullopt;
}

std::optional<std::string> SaveHighScoreFile(TFileLayer& files, const THighScores& scores,
                                             const THighScoreRows& rows) {
    // The new table goes whole into "highscr.$$$" and onto the disk first; only then does
    // one rename put it in the place of "highscr.qwe". Deleting "highscr.qwe" before the
    // rename, as the game once did, left no table at all when the rename failed or the
    // machine stopped in between, and the next run started from an empty table.
    // "highscr.$$$" is made afresh: a stale one goes first, and with it any link planted
    // there to make the game overwrite another file.
    if (const int error = files.Remove(kHighScoreTempName); error != 0 && error != ENOENT) {
        return FileErrorText(error);
    }
    if (const int error = files.CreateNew(kHighScoreTempName)) return FileErrorText(error);
    int error = files.Write(HighScoreFileText(scores, rows));
    if (error == 0) error = files.Flush();
    if (error != 0) {
        files.Close();
        return FileErrorText(error);
    }
    if ((error = files.Close()) != 0) return FileErrorText(error);
    // A failed rename leaves the new table where the next run does not look: a failed save.
    if ((error = files.Rename(kHighScoreTempName, kHighScoreFileName)) != 0) {
        return FileErrorText(error);
    }
    // The rename has been made; should the folder not reach the disk, a power cut may undo
    // it, which is no reason to trouble the player.
    files.SyncFolder();
    return std::nullopt;
}

}  // namespace plimbo
