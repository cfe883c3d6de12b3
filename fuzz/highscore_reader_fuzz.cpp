// Feeds any bytes to the high-score reader as the table file. The first byte picks how
// many bytes each read hands out, so that line ends fall across reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scores/highscore_file.h"
#include "support/memory_file_layer.h"

namespace {

constexpr std::string_view kNotANumber = " is not a valid integer value";

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    plimbo::TMemoryFileLayer files;
    files.ReadChunk = data[0] < 128 ? std::size_t{data[0]} + 1 : std::size_t{65536};
    files.Files[plimbo::kHighScoreFileName] =
        std::string(reinterpret_cast<const char*>(data + 1), size - 1);

    plimbo::THighScores scores{};
    plimbo::THighScoreRows rows = plimbo::DottedRows();
    const std::optional<std::string> message = plimbo::LoadHighScoreFile(files, scores, rows);
    if (message) {
        // Memory files never fail to read, so the only message is a line that is no number.
        Check(message->size() >= kNotANumber.size() + 2 && message->front() == '\'');
        Check(message->ends_with(std::string("'") + std::string(kNotANumber)));
        return 0;
    }

    // A table that loaded saves and loads back unchanged: its rows cannot hold a line end.
    Check(!plimbo::SaveHighScoreFile(files, scores, rows).has_value());
    plimbo::THighScores again{};
    plimbo::THighScoreRows againRows{};
    Check(!plimbo::LoadHighScoreFile(files, again, againRows).has_value());
    for (std::size_t k = 0; k < scores.size(); ++k) {
        Check(again[k].Level == scores[k].Level && again[k].Score == scores[k].Score);
        Check(againRows[k] == rows[k]);
    }
    return 0;
}
