// Reading the fields of the sound tool's text files (sounds.txt, effects.txt).
#pragma once

#include <optional>
#include <string>

namespace plimbo::mksdl {

// The text without its leading and trailing blanks, tabs and carriage returns.
std::string Trim(const std::string& text);
// The whole text as a finite decimal number; nullopt for anything else.
std::optional<double> Number(const std::string& text);

}  // namespace plimbo::mksdl
