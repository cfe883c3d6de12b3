// Reads the text lines of the high-score file, one at a time, from the file seam.
#pragma once

#include <string>
#include <vector>

#include "scores/file_layer.h"

namespace plimbo {

// A line ends at a carriage return (13); a line feed (10) right after it belongs to
// the line end, a line feed on its own stays in the text. Ctrl-Z (26) or the end of
// the file ends the input: the line being read stops there and every later line is
// empty. Bytes are read only as far as the lines asked for need.
class LineReader {
  public:
    explicit LineReader(FileLayer& files) : Files(files) {}

    // Reads the next line into line. Returns 0, or the errno of a failed read.
    int ReadLine(std::string& line);
    // True once a read of the file has worked (one that found an empty file too).
    bool AnyReadWorked() const { return ReadWorked; }

  private:
    // Refills Buffer; returns 0 or the errno of the failed read.
    int Fill();

    FileLayer& Files;
    std::vector<char> Buffer = std::vector<char>(65536);
    std::size_t Begin = 0;
    std::size_t End = 0;
    bool Ended = false;
    bool SkipLineFeed = false;
    bool ReadWorked = false;
};

}  // namespace plimbo
