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

int TLineReader::Fill() {
    begin_ = 0;
    end_ = 0;
    const std::size_t wanted = std::min(buffer_.size(), kMostBytesRead - totalRead_);
    if (wanted == 0) return 0;  // as far as the reader goes: the end of the input
    std::size_t count = 0;
    if (const int error = files_.Read(std::span<char>(buffer_.data(), wanted), count)) return error;
    readWorked_ = true;
    end_ = count;
    totalRead_ += count;
    return 0;
}

int TLineReader::ReadLine(std::string& line) {
    line.clear();
    while (!ended_) {
        if (begin_ == end_) {
            if (const int error = Fill()) return error;
            if (end_ == 0) {
                ended_ = true;
                break;
            }
        }
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (buffer_[begin_] == kLineFeed) {
                ++begin_;
                continue;
            }
        }
        const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(begin_);
        const auto last = buffer_.begin() + static_cast<std::ptrdiff_t>(end_);
        const auto stop =
            std::find_if(first, last, [](char c) { return c == kCarriageReturn || c == kCtrlZ; });
        // What lies past the longest line is passed over up to the line's end.
        const auto room = static_cast<std::ptrdiff_t>(kLongestLine - line.size());
        line.append(first, first + std::min(room, stop - first));
        begin_ = static_cast<std::size_t>(stop - buffer_.begin());
        if (stop == last) continue;
        ++begin_;
        if (*stop == kCtrlZ) {
            ended_ = true;
        } else {
            skipLineFeed_ = true;
        }
        break;
    }
    return 0;
}

}  // namespace plimbo
