// The font files built into the program (from Debian's DejaVu packages), generated at build
// time.
#pragma once

#include <cstddef>

namespace plimbo::embedded {

extern const unsigned char DejaVuSans[];
extern const std::size_t DejaVuSansSize;
extern const unsigned char DejaVuSansBold[];
extern const std::size_t DejaVuSansBoldSize;
extern const unsigned char DejaVuSansBoldOblique[];
extern const std::size_t DejaVuSansBoldObliqueSize;
extern const unsigned char DejaVuSerifItalic[];
extern const std::size_t DejaVuSerifItalicSize;
extern const unsigned char DejaVuSansMono[];
extern const std::size_t DejaVuSansMonoSize;

}  // namespace plimbo::embedded
