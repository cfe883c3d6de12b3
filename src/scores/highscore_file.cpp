// The high-score file "highscr.qwe": loading and saving the table.
#include "scores/highscore_file.h"

#include <cstring>

#include "scores/line_reader.h"
#include "scores/number_line.h"

namespace plimbo {

namespace {

std::string ErrorText(int error) {
    return std::strerror(error);
}

}  // namespace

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

std::optional<std::string> LoadHighScoreFile(FileLayer& files, THighScores& scores,
                                             THighScoreRows& rows) {
    // No table yet (or none that can be read): every place is level 1 with 0 points.
    const auto useDefaults = [&scores] { scores.fill(THighScore{1, 0}); };
    if (files.OpenForReading(kHighScoreFileName) != 0) {
        useDefaults();
        return std::nullopt;
    }
    LineReader reader(files);
    std::string line;
    for (std::size_t i = 0; i < 2 * scores.size(); ++i) {
        if (const int error = reader.ReadLine(line)) {
            files.Close();
            // A folder of that name opens but cannot be read: the same as no file.
            if (!reader.AnyReadWorked()) {
                useDefaults();
                return std::nullopt;
            }
            return ErrorText(error);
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
            return ErrorText(error);
        }
        row = line;
    }
    files.Close();
    return std::nullopt;
}

std::optional<std::string> SaveHighScoreFile(FileLayer& files, const THighScores& scores,
                                             const THighScoreRows& rows) {
    // The new table goes whole into "highscr.$$$" and onto the disk first; only then does
    // one rename put it in the place of "highscr.qwe". Deleting "highscr.qwe" before the
    // rename, as the game once did, left no table at all when the rename failed or the
    // machine stopped in between, and the next run started from an empty table.
    if (const int error = files.CreateForWriting(kHighScoreTempName)) return ErrorText(error);
    int error = files.Write(HighScoreFileText(scores, rows));
    if (error == 0) error = files.Flush();
    if (error != 0) {
        files.Close();
        return ErrorText(error);
    }
    if ((error = files.Close()) != 0) return ErrorText(error);
    // A failed rename is not reported: the old table then stays the table of the next run.
    files.Rename(kHighScoreTempName, kHighScoreFileName);
    return std::nullopt;
}

}  // namespace plimbo
