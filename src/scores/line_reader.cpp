// Reads the text lines of the high-score file, one at a time, from the file seam.
#include "scores/line_reader.h"

#include <algorithm>
#include <span>

namespace plimbo {

namespace {
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kCtrlZ = 26;
}  // namespace

int LineReader::Fill() {
    Begin = 0;
    End = 0;
    const std::size_t wanted = std::min(Buffer.size(), kMostBytesRead - TotalRead);
    if (wanted == 0) return 0;  // as far as the reader goes: the end of the input
    std::size_t count = 0;
    if (const int error = Files.Read(std::span<char>(Buffer.data(), wanted), count)) return error;
    ReadWorked = true;
    End = count;
    TotalRead += count;
    return 0;
}

int LineReader::ReadLine(std::string& line) {
    line.clear();
    while (!Ended) {
        if (Begin == End) {
            if (const int error = Fill()) return error;
            if (End == 0) {
                Ended = true;
                break;
            }
        }
        if (SkipLineFeed) {
            SkipLineFeed = false;
            if (Buffer[Begin] == kLineFeed) {
                ++Begin;
                continue;
            }
        }
        const auto first = Buffer.begin() + static_cast<std::ptrdiff_t>(Begin);
        const auto last = Buffer.begin() + static_cast<std::ptrdiff_t>(End);
        const auto stop =
            std::find_if(first, last, [](char c) { return c == kCarriageReturn || c == kCtrlZ; });
        // What lies past the longest line is passed over up to the line's end.
        const auto room = static_cast<std::ptrdiff_t>(kLongestLine - line.size());
        line.append(first, first + std::min(room, stop - first));
        Begin = static_cast<std::size_t>(stop - Buffer.begin());
        if (stop == last) continue;
        ++Begin;
        if (*stop == kCtrlZ) {
            Ended = true;
        } else {
            SkipLineFeed = true;
        }
        break;
    }
    return 0;
}

}  // namespace plimbo
