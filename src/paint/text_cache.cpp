#include "paint/text_cache.h"

#include <cstdio>
#include <utility>

namespace plimbo::paint {

namespace {

// The outline of outlined texts: the deep blue of the sky's top.
constexpr tk::Rgb kOutline{4, 26, 64};

// Beyond these many cached texts, or these many bytes of them, those not drawn in the last
// frame are let go.
constexpr std::size_t kTextCacheSize = 256;
constexpr std::size_t kTextCacheBytes = std::size_t{16} << 20;

}  // namespace

const TextSheet* TextCache::Entry(std::string_view text, const tk::Font& font, tk::Rgb colour,
                                  int outline) {
    if (text.empty()) return nullptr;
    const FaceChoice face = ChooseFace(font);
    std::string key(text);
    key += '\x1f';
    key += std::to_string(reinterpret_cast<std::uintptr_t>(face.file));
    key += ',' + std::to_string(face.style) + ',' + std::to_string(scale_.FontSize(font.pixels)) +
           ',' + std::to_string((colour.r << 16) | (colour.g << 8) | colour.b) + ',' +
           std::to_string(outline);
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastFrame = clock_.frame;
        return it->second.surface != nullptr ? &it->second : nullptr;
    }
    TextSheet entry;
    entry.lastFrame = clock_.frame;
    if (Face* lettering = fonts_.Get(font, scale_)) {
        // Coverage in alpha, the colour by it in every pixel: laid over what lies below.
        std::string failure;
        entry.surface =
            outline > 0 ? RenderOutlinedLine(*lettering, text, colour, {kOutline, outline}, failure)
                        : RenderLine(*lettering, text, colour, failure);
        if (entry.surface != nullptr) {
            entry.serial = clock_.NewSerial();
            entry.width = entry.surface->Width();
            entry.height = entry.surface->Height();
        } else if (!failure.empty()) {
            std::fprintf(stderr, "Plimbo: text of %zu bytes: %s\n", text.size(), failure.c_str());
        }
    }
    entry.bytes = key.size() + (entry.surface != nullptr ? entry.surface->Bytes() : 0);
    textBytes_ += entry.bytes;
    const TextSheet& cached = texts_.emplace(std::move(key), std::move(entry)).first->second;
    return cached.surface != nullptr ? &cached : nullptr;
}

void TextCache::ForgetOld() {
    if (texts_.size() <= kTextCacheSize && textBytes_ <= kTextCacheBytes) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastFrame < clock_.frame) {
            textBytes_ -= it->second.bytes;
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace plimbo::paint
