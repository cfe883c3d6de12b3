// Texts drawn by FreeType at the scaled size once and reused while they are on view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "paint/frame_steps.h"
#include "paint/text_lines.h"
#include "raster/scale.h"
#include "raster/surface.h"
#include "toolkit/window.h"

namespace plimbo::paint {

// A text as drawn once; a text that could not be drawn is kept too, with no surface, so
// that it is not tried again on every frame.
struct TextSheet {
    std::unique_ptr<raster::Surface> surface;
    std::uint64_t serial = 0;
    int width = 0;  // screen pixels
    int height = 0;
    std::uint64_t lastFrame = 0;
    std::size_t bytes = 0;  // its pixels and its key
};

class TextCache {
  public:
    TextCache(raster::Scale scale, PaintClock& clock) : scale_(scale), clock_(clock) {}
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The text drawn once and cached; nullptr when it is empty or cannot be drawn. Callers
    // cut a text to what its box can show, so that a line of any length costs no more.
    // With `outline`, a dark edge that many screen pixels wide round it.
    const TextSheet* Entry(std::string_view text, const tk::Font& font, tk::Rgb colour,
                           int outline = 0);
    // The face that draws a font at the scale, or nullptr.
    Face* FaceOf(const tk::Font& font) { return fonts_.Get(font, scale_); }
    // What the cached texts take: their pixels and keys, in bytes.
    std::size_t Bytes() const { return textBytes_; }
    // The font files' pages read so far given back to the system (text::FontBook).
    void GiveBackFontPages() { fonts_.GiveBackPages(); }
    // Lets go of the texts not drawn in this frame, once there are too many of them.
    void ForgetOld();
    // The screen's scale is now `scale`: every text is drawn again, at it, when next shown.
    void Rescale(raster::Scale scale) {
        texts_.clear();
        textBytes_ = 0;
        scale_ = scale;
    }

  private:
    raster::Scale scale_;
    PaintClock& clock_;
    FontBook fonts_;
    std::unordered_map<std::string, TextSheet> texts_;
    std::size_t textBytes_ = 0;
};

}  // namespace plimbo::paint
