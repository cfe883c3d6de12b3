// The nine-place high-score table: entries, display rows, ranking and insertion.
#include "scores/highscores.h"

#include <optional>
#include <utility>

#include "scores/number_line.h"

namespace plimbo {

bool RanksAbove(const THighScore& a, const THighScore& b) {
    return a.Level > b.Level || (a.Level == b.Level && a.Score > b.Score);
}

THighScoreRows DottedRows() {
    return {"      .",      "     ...",      "    .....",     "   .......",  "  .........",
            " ...........", ".............", " ............", "  .........."};
}

std::string DisplayRow(std::int32_t level, std::string_view scoreText, std::string_view name) {
    std::string row = std::to_string(level);
    if (level > 99) {
        row += " L ";
    } else if (level > 9) {
        row += " L  ";
    } else {
        row += " L   ";
    }
    // The blanks follow the score's value; a text that is no number counts as a small score.
    const std::int32_t score = ParseNumberLine(scoreText).value_or(0);
    std::size_t blanks = 4;
    if (score > 9999) {
        blanks = 0;
    } else if (score > 999) {
        blanks = 1;
    } else if (score > 99) {
        blanks = 2;
    } else if (score > 9) {
        blanks = 3;
    }
    row.append(blanks, ' ');
    row += scoreText;
    row += " P ";
    row += name;
    return row;
}

bool Qualifies(const THighScores& scores, THighScore result) {
    return RanksAbove(result, scores[8]);
}

void InsertResult(THighScores& scores, THighScoreRows& rows, THighScore result, std::string row) {
    scores[8] = result;
    rows[8] = std::move(row);
    // All eight pairs are compared; the pass never stops early.
    for (std::size_t b = 8; b >= 1; --b) {
        if (RanksAbove(scores[b], scores[b - 1])) {
            std::swap(scores[b], scores[b - 1]);
            std::swap(rows[b], rows[b - 1]);
        }
    }
}

}  // namespace plimbo
