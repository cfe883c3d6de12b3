// Draws the window's component tree into an SDL surface, the window's framebuffer: stacking
// order, clipping to parents, colour-key transparency, all at the screen's scale (1.40 on a
// screen of 1920 x 1080; platform/scale.h). Bitmaps and texts become surfaces once and are
// reused; built-in pictures are made from their artwork at the size they are drawn
// (platform/artwork_surface.h), texts by FreeType at the scaled size.
// A frame is first written down as its drawing steps and compared with the last frame's:
// only the rectangles where the two differ are drawn again (a panel shown, a cell moved), so
// that a key press does not cost a whole screen of pixels drawn and sent to the display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/artwork_surface.h"
#include "platform/fonts.h"
#include "platform/scale.h"
#include "toolkit/message_box.h"
#include "toolkit/window.h"

namespace plimbo::platform {

class Painter {
  public:
    // `scale`: screen pixels to one window pixel.
    explicit Painter(Scale scale = {});
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    platform::Scale GetScale() const { return scale_; }

    // Draws one frame into `target`, which still holds the last one: only where it differs
    // from that (all of it the first time, after RedrawAll, or when the target is another or
    // of another size). Sending it to the screen is the caller's.
    void Paint(const tk::Window& window, SDL_Surface* target);
    // Makes the surfaces a component and its shown children need, as if it were shown, so
    // that its first showing costs no more than the next ones. Draws nothing.
    void Prepare(const tk::Component& component);
    // Starts decoding a large opaque built-in picture into its surface on a thread of its
    // own, while the caller goes on; drawing it waits for the end of the decoding.
    void DecodeAhead(const tk::Image& image);
    // Takes a decoding started before the painter was made, for a built-in picture at its own
    // size at the painter's scale: it is held until the picture of that file is drawn.
    void DecodeAhead(std::unique_ptr<PictureDecode> decode);
    // The next frame is drawn whole: the target has lost what it showed.
    void RedrawAll() { redrawAll_ = true; }
    // Where the last Paint drew, in screen pixels, none overlapping: empty when the frame
    // looked as the one before.
    const std::vector<SDL_Rect>& Changed() const { return changed_; }

    // The size of a caption in a font, in window pixels (rounded up).
    SDL_Point TextSize(const std::string& text, const tk::Font& font);
    // How a message box lays out its text: the width of a line and the height of lines, in
    // window pixels (rounded up), measured without drawing.
    tk::TextMetrics Metrics();

    // What the cached texts take: their pixels and keys, in bytes.
    std::size_t TextCacheBytes() const { return textBytes_; }

    // Bytes held by the surfaces of large pictures (tests and benchmarks).
    std::size_t LargePictureBytes() const { return largeBytes_; }

  private:
    // A picture's pixels as drawn: opaque ones in the 0x00RRGGBB of the screen, see-through
    // ones as 0xAARRGGBB with the key colour fully transparent.
    // The same picture at another size than its own, made once for as long as it is drawn so.
    struct Sized {
        SDL_Surface* surface = nullptr;
        std::uint64_t serial = 0;
        std::uint64_t lastFrame = 0;
    };
    struct Sheet {
        SDL_Surface* surface = nullptr;  // at its own size at the scale
        std::uint64_t serial = 0;        // never given to another sheet
        std::uint64_t lastFrame = 0;
        bool large = false;
        std::vector<Sized> sized;  // the last few other sizes it was drawn at
    };
    struct BitmapSheets {
        tk::Image keep;  // holds the bitmap, so that its address is not reused while cached
        Sheet plain;
        Sheet keyed;
    };
    // A text as drawn once; a text that could not be drawn is kept too, with no surface, so
    // that it is not tried again on every frame.
    struct TextSheet {
        SDL_Surface* surface = nullptr;
        std::uint64_t serial = 0;
        int width = 0;  // screen pixels
        int height = 0;
        std::uint64_t lastFrame = 0;
        std::size_t bytes = 0;  // its pixels and its key
    };

    // One drawing step of a frame: a fill of `clip` (screen pixels) with `colour`, or a copy
    // onto `clip` of the surface's pixels of the same size from `from` on.
    struct Step {
        SDL_Surface* surface = nullptr;  // nullptr: a fill
        std::uint64_t serial = 0;        // the surface's: the same pointer may be a new one
        std::uint32_t colour = 0;
        SDL_Point from{};
        SDL_Rect clip{};
        bool opaque = true;  // hides all that lies under `clip`
        // Steps that look the same: of the same surface (by serial) or colour, in one place.
        bool operator==(const Step& other) const;
    };
    struct StepHash {
        std::size_t operator()(const Step& step) const;
    };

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
    // Copies a whole surface onto `at`, in screen pixels, of its own size.
    void Copy(SDL_Surface* surface, std::uint64_t serial, const SDL_Rect& at, const tk::Rect& clip);
    // Writes down a fill of `to` (screen pixels).
    void FillStep(const SDL_Rect& to, tk::Rgb colour);
    // Where this frame's steps differ from the last frame's, into changed_.
    void FindChanges(int width, int height);
    void AddChange(SDL_Rect rect, const SDL_Rect& screen);
    // Carries out this frame's steps within `area` of the target.
    void Draw(const SDL_Rect& area);
    // Draws a caption with its top-left corner at (x, y) in screen pixels, as far as `clip`
    // lets it show; returns the size of what was drawn, in screen pixels.
    // With `outline`, a dark edge that many screen pixels wide round it (past the corner).
    SDL_Point Text(const std::string& text, const tk::Font& font, tk::Rgb colour, int x, int y,
                   const tk::Rect& clip, int outline = 0);
    // How wide the outline of an outlined text in this font is drawn, in screen pixels.
    int OutlineOf(const tk::Font& font) const;
    // The text drawn once and cached; nullptr when it is empty or cannot be drawn. Callers
    // cut a text to what its box can show, so that a line of any length costs no more.
    const TextSheet* TextEntry(std::string_view text, const tk::Font& font, tk::Rgb colour,
                               int outline = 0);
    SDL_Rect OnScreen(const tk::Rect& rect) const;

    // A built-in picture, drawn from its artwork.
    static bool IsArtwork(const tk::Bitmap& bitmap);
    // Waits for the picture decoded ahead and makes its surface the sheet's.
    void FinishAhead(Sheet& into);

    Sheet* BitmapSheet(const tk::Image& image, bool transparent);
    bool MakeSheet(const tk::Bitmap& bitmap, bool transparent, Sheet& sheet);
    // The sheet's pixels at `width` x `height` screen pixels: the sheet itself, or the picture
    // made at that size (from its artwork) or stretched to it (from its pixels).
    SDL_Surface* AtSize(const tk::Bitmap& bitmap, bool transparent, Sheet& sheet, int width,
                        int height, std::uint64_t& serial);
    // A picture of pixels stretched (or squeezed) to that size.
    static SDL_Surface* Stretch(SDL_Surface* own, int width, int height);
    // Lets go of the large sheets not drawn in this frame, least recently drawn first,
    // until `wanted` more bytes stay within the budget.
    void MakeRoomFor(std::size_t wanted);
    void Forget(Sheet& sheet);
    void ForgetUnusedBitmaps();
    void ForgetOldTexts();

    Scale scale_;
    FontBook fonts_;
    std::unordered_map<const tk::Bitmap*, BitmapSheets> bitmaps_;
    std::unordered_map<std::string, TextSheet> texts_;
    std::size_t textBytes_ = 0;
    std::size_t bitmapsAtLastSweep_ = 0;
    std::size_t largeBytes_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t serials_ = 0;
    SDL_Surface* target_ = nullptr;  // during Paint
    std::vector<Step> steps_;        // this frame's
    std::vector<Step> lastSteps_;    // the frame on the target
    std::vector<SDL_Rect> changed_;
    const SDL_Surface* lastTarget_ = nullptr;
    SDL_Point lastSize_{-1, -1};  // of the target, at the last frame
    bool redrawAll_ = true;
    std::unique_ptr<PictureDecode> ahead_;
};

}  // namespace plimbo::platform
