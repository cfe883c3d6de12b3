// The font files the game draws its text with, opened at run time from where Debian's font
// packages install them.
#pragma once

namespace plimbo::text {

struct FontFile {
    const char* path;     // the full path
    const char* package;  // the Debian package that installs it
};

namespace fonts {
extern const FontFile kComicNeueRegular;
extern const FontFile kComicNeueBold;
extern const FontFile kKaushanScriptRegular;
extern const FontFile kLiberationMonoRegular;
extern const FontFile kLiberationSansRegular;
extern const FontFile kLiberationSansBold;
extern const FontFile kLiberationSansBoldItalic;
}  // namespace fonts

}  // namespace plimbo::text
