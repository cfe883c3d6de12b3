// Draws the window's component tree into the screen's pixels, the window's framebuffer: stacking
// order, clipping to parents, colour-key transparency, all at the screen's scale (1.40 on a
// screen of 1920 x 1080; raster/scale.h). Bitmaps and texts become surfaces once and are
// reused (paint/picture_cache.h, text_cache.h); built-in pictures are made from
// their artwork at the size they are drawn (paint/artwork_surface.h), texts by
// FreeType at the scaled size. A frame is first written down as its drawing steps and drawn
// only where it differs from the last frame (paint/frame_steps.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "paint/frame_steps.h"
#include "paint/picture_cache.h"
#include "paint/picture_decode.h"
#include "paint/text_cache.h"
#include "raster/scale.h"
#include "raster/surface.h"
#include "toolkit/message_box.h"
#include "toolkit/window.h"

namespace plimbo::paint {

class Painter {
  public:
    // `scale`: screen pixels to one window pixel.
    explicit Painter(raster::Scale scale = {});
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    raster::Scale GetScale() const { return scale_; }
    // The screen is now `width` x `height` pixels: the scale is chosen for it as at the start
    // (raster::ScaleFor), and when it is another, every picture and text is made again at it
    // and the next frame drawn whole. Returns the window's size on that screen, in its own
    // pixels.
    raster::Point FitScreen(int width, int height);

    // Draws one frame into `target`, which still holds the last one: only where it differs
    // from that (all of it the first time, after RedrawAll, or when the target is another or
    // of another size). Sending it to the screen is the caller's.
    void Paint(const tk::Window& window, const raster::Framebuffer& target);
    // Makes the surfaces a component and its shown children need, as if it were shown, so
    // that its first showing costs no more than the next ones. Draws nothing.
    void MakeSurfacesFor(const tk::Component& component);
    // Starts decoding a large opaque built-in picture into its surface on a thread of its
    // own, while the caller goes on; drawing it waits for the end of the decoding.
    void StartDecoding(const tk::Image& image) { pictures_.StartDecoding(image); }
    // Takes a decoding started before the painter was made, for a built-in picture at its own
    // size at the painter's scale: it is held until the picture of that file is drawn.
    void TakeDecoding(std::unique_ptr<PictureDecode> decode) {
        pictures_.TakeDecoding(std::move(decode));
    }
    // The next frame is drawn whole: the target has lost what it showed.
    void RedrawAll() { steps_.RedrawAll(); }
    // Where the last Paint drew, in screen pixels, none overlapping: empty when the frame
    // looked as the one before.
    const std::vector<raster::Box>& Changed() const { return steps_.Changed(); }

    // The size of a caption in a font, in window pixels (rounded up).
    raster::Point TextSize(const std::string& text, const tk::Font& font);
    // How a message box lays out its text: the width of a line and the height of lines, in
    // window pixels (rounded up), measured without drawing.
    tk::TextMetrics Metrics();

    // What the cached texts take: their pixels and keys, in bytes.
    std::size_t TextCacheBytes() const { return texts_.Bytes(); }
    // The font files' pages read so far given back to the system: read again from the files
    // when needed, as the built-in pictures' are (tk::GiveBackAssetPages).
    void GiveBackFontPages() { texts_.GiveBackFontPages(); }

    // Bytes held by the surfaces of large pictures (tests and benchmarks).
    std::size_t LargePictureBytes() const { return pictures_.LargeBytes(); }

  private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    // The topmost child that hides all of `clip` (an opaque panel or picture), or kNone.
    static std::size_t TopCover(const tk::Component& parent, int left, int top,
                                const tk::Rect& clip);
    // Draws the children from `first` up, in stacking order.
    void PaintChildren(const tk::Component& parent, int left, int top, const tk::Rect& clip,
                       std::size_t first);
    void PaintComponent(const tk::Component& component, int left, int top, const tk::Rect& clip);
    // The same, shown or not.
    void PaintShown(const tk::Component& component, int left, int top, const tk::Rect& clip);
    void PaintPicture(const tk::Picture& picture, const tk::Rect& box, const tk::Rect& clip);
    void PaintLabel(const tk::Label& label, const tk::Rect& box, const tk::Rect& clip);
    void PaintPanel(const tk::Panel& panel, const tk::Rect& box, const tk::Rect& clip);
    void PaintEditBox(const tk::EditBox& edit, const tk::Rect& box, const tk::Rect& clip);
    void PaintButton(const tk::Button& button, const tk::Rect& box, const tk::Rect& clip);
    void PaintListBox(const tk::ListBox& list, const tk::Rect& box, const tk::Rect& clip);

    // Primitives: rectangles in window pixels, each clipped to `clip`.
    void Fill(const tk::Rect& rect, tk::Rgb colour, const tk::Rect& clip);
    void Edge(const tk::Rect& rect, tk::Rgb light, tk::Rgb dark, const tk::Rect& clip);
    // Shades from `top` to `bottom` down the rectangle.
    void Gradient(const tk::Rect& rect, tk::Rgb top, tk::Rgb bottom, const tk::Rect& clip);
    // Copies a whole surface onto `at`, in screen pixels, of its own size.
    void Copy(const raster::Surface& surface, std::uint64_t serial, const raster::Box& at,
              const tk::Rect& clip);
    // Writes down a fill of `to` (screen pixels).
    void FillStep(const raster::Box& to, tk::Rgb colour);
    // Draws a caption with its top-left corner at (x, y) in screen pixels, as far as `clip`
    // lets it show; returns the size of what was drawn, in screen pixels.
    // With `outline`, a dark edge that many screen pixels wide round it (past the corner).
    raster::Point Text(const std::string& text, const tk::Font& font, tk::Rgb colour, int x, int y,
                       const tk::Rect& clip, int outline = 0);
    // How wide the outline of an outlined text in this font is drawn, in screen pixels.
    int OutlineOf(const tk::Font& font) const;
    // The text drawn once and cached (TextCache::Entry).
    const TextSheet* TextEntry(std::string_view text, const tk::Font& font, tk::Rgb colour,
                               int outline = 0) {
        return texts_.Entry(text, font, colour, outline);
    }
    raster::Box OnScreen(const tk::Rect& rect) const;

    raster::Scale scale_;
    PaintClock clock_;
    PictureCache pictures_{scale_, clock_};
    TextCache texts_{scale_, clock_};
    FrameSteps steps_;
};

}  // namespace plimbo::paint
