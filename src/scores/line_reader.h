// Reads the text lines of the high-score file, one at a time, from the file seam.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "scores/file_layer.h"

namespace plimbo {

// A table file is 27 short lines; whatever a damaged or hostile file holds, no more than
// this is read (bytes), and a line keeps no more than its first kLongestLine bytes.
inline constexpr std::size_t kMostBytesRead = 1 << 20;
inline constexpr std::size_t kLongestLine = 4096;

// A line ends at a carriage return (13); a line feed (10) right after it belongs to
// the line end, a line feed on its own stays in the text. Ctrl-Z (26), the end of the
// file or the end of the first kMostBytesRead bytes ends the input: the line being read
// stops there and every later line is empty. Bytes are read only as far as the lines
// asked for need.
class TLineReader {
  public:
    explicit TLineReader(TFileLayer& files) : files_(files) {}

    // Reads the next line into line, cut to its first kLongestLine bytes. Returns 0, or the
    // errno of a failed read.
    int ReadLine(std::string& line);
    // True once a read of the file has worked (one that found an empty file too).
    bool AnyReadWorked() const { return readWorked_; }

  private:
    // Refills buffer_; returns 0 or the errno of the failed read.
    int Fill();

    TFileLayer& files_;
    std::vector<char> buffer_ = std::vector<char>(65536);
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t totalRead_ = 0;
    bool ended_ = false;
    bool skipLineFeed_ = false;
    bool readWorked_ = false;
};

}  // namespace plimbo
