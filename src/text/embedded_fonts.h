// The font files built into the program (from Debian's font packages), generated at build
// time.
#pragma once

#include <cstddef>

#include "toolkit/assets.h"

namespace plimbo::embedded {

extern const unsigned char ComicNeueRegular[];
extern const std::size_t ComicNeueRegularSize;
extern const unsigned char ComicNeueBold[];
extern const std::size_t ComicNeueBoldSize;
extern const unsigned char KaushanScriptRegular[];
extern const std::size_t KaushanScriptRegularSize;
extern const unsigned char LiberationMonoRegular[];
extern const std::size_t LiberationMonoRegularSize;
extern const unsigned char LiberationSansRegular[];
extern const std::size_t LiberationSansRegularSize;
extern const unsigned char LiberationSansBold[];
extern const std::size_t LiberationSansBoldSize;
extern const unsigned char LiberationSansBoldItalic[];
extern const std::size_t LiberationSansBoldItalicSize;

}  // namespace plimbo::embedded
