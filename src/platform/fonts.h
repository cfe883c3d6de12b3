// The designed faces mapped to the built-in fonts, opened once per face and pixel size.
#pragma once

#include <SDL_ttf.h>

#include <cstddef>
#include <map>
#include <tuple>

#include "toolkit/component.h"

namespace plimbo::platform {

// A built-in font file and the style SDL_ttf adds where the file itself lacks it.
struct FaceChoice {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    int style = TTF_STYLE_NORMAL;
    friend bool operator==(const FaceChoice&, const FaceChoice&) = default;
};

// "MS Sans Serif" and unknown faces: Liberation Sans; "Comic Sans MS": Comic Neue;
// "Brush Script": Kaushan Script; "Courier": Liberation Mono.
FaceChoice ChooseFace(const tk::Font& font);

class FontBook {
  public:
    FontBook();  // starts SDL_ttf
    ~FontBook();
    FontBook(const FontBook&) = delete;
    FontBook& operator=(const FontBook&) = delete;

    // The font at `scale` times its character height in pixels (SDL_ttf's size is the em
    // height in pixels); nullptr when it cannot be opened.
    TTF_Font* Get(const tk::Font& font, int scale = 1);

  private:
    std::map<std::tuple<const unsigned char*, int, int>, TTF_Font*> open_;
    bool ready_ = false;
};

}  // namespace plimbo::platform
