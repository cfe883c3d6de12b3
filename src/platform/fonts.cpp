#include "platform/fonts.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/embedded_fonts.h"

namespace plimbo::platform {

namespace {

FaceChoice Embedded(const unsigned char* data, std::size_t size, int style = TTF_STYLE_NORMAL) {
    return {data, size, style};
}

}  // namespace

FaceChoice ChooseFace(const tk::Font& font) {
    namespace e = embedded;
    const std::string_view face = font.face;
    const int addItalic = font.italic ? TTF_STYLE_ITALIC : TTF_STYLE_NORMAL;
    const int addBold = font.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
    if (face.starts_with("Courier")) {
        // Metric-compatible with Courier New: the high-score rows keep their designed width.
        return Embedded(e::LiberationMonoRegular, e::LiberationMonoRegularSize,
                        addBold | addItalic);
    }
    if (face == "Brush Script") {
        // A script face slants already.
        return Embedded(e::KaushanScriptRegular, e::KaushanScriptRegularSize, addBold);
    }
    if (face == "Comic Sans MS") {
        if (font.bold) return Embedded(e::ComicNeueBold, e::ComicNeueBoldSize, addItalic);
        return Embedded(e::ComicNeueRegular, e::ComicNeueRegularSize, addItalic);
    }
    // "MS Sans Serif" and any other face.
    if (font.bold && font.italic) {
        return Embedded(e::LiberationSansBoldItalic, e::LiberationSansBoldItalicSize);
    }
    if (font.bold) return Embedded(e::LiberationSansBold, e::LiberationSansBoldSize);
    return Embedded(e::LiberationSansRegular, e::LiberationSansRegularSize, addItalic);
}

FontBook::FontBook() {
    ready_ = TTF_Init() == 0;
    if (!ready_) std::fprintf(stderr, "Plimbo: no text: TTF_Init: %s\n", TTF_GetError());
}

FontBook::~FontBook() {
    for (auto& [key, font] : open_) {
        if (font != nullptr) TTF_CloseFont(font);
    }
    if (ready_) TTF_Quit();
}

TTF_Font* FontBook::Get(const tk::Font& font, int scale) {
    if (!ready_) return nullptr;
    const FaceChoice choice = ChooseFace(font);
    const int pixels = std::max(1, font.pixels) * std::max(1, scale);
    const auto key = std::make_tuple(choice.data, choice.style, pixels);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    SDL_RWops* file = SDL_RWFromConstMem(choice.data, static_cast<int>(choice.size));
    TTF_Font* opened = file != nullptr ? TTF_OpenFontRW(file, 1, pixels) : nullptr;
    if (opened == nullptr) {
        std::fprintf(stderr, "Plimbo: font %s %d px: %s\n", font.face.c_str(), pixels,
                     TTF_GetError());
    } else {
        TTF_SetFontStyle(opened, choice.style);
        // Light hinting, as desktops use: glyphs keep their designed widths, so a row of
        // the fixed-pitch list is as wide as the face's metrics say.
        TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
    }
    open_.emplace(key, opened);
    return opened;
}

}  // namespace plimbo::platform
