// Draws the window's component tree into an SDL surface, the window's framebuffer: stacking
// order, clipping to parents, colour-key transparency, all at a whole-number scale (2 on a
// screen of at least 2048 x 1536). Bitmaps and texts become surfaces once and are reused;
// built-in pictures go from their artwork at that scale straight into their surfaces.
// A frame is first written down as its drawing steps and compared with the last frame's:
// only the rectangles where the two differ are drawn again (a panel shown, a cell moved), so
// that a key press does not cost a whole screen of pixels drawn and sent to the display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/fonts.h"
#include "toolkit/message_box.h"
#include "toolkit/window.h"

namespace plimbo::platform {

// A large opaque built-in picture decoded into a surface of its own on a thread, while the
// caller goes on: the menu picture, all of the first frame, is decoded while SDL starts up.
class PictureDecode {
  public:
    explicit PictureDecode(const tk::PictureFile& file);
    ~PictureDecode();  // waits for the end
    PictureDecode(const PictureDecode&) = delete;
    PictureDecode& operator=(const PictureDecode&) = delete;

    const unsigned char* File() const { return file_.data; }
    // What its pixels take.
    std::size_t Bytes() const;
    // Waits for the end of the decoding: the surface, from now on the caller's, or nullptr
    // with the reason in `failure`.
    SDL_Surface* Take(std::string& failure);

  private:
    tk::PictureFile file_;
    int width_ = 0;
    int height_ = 0;
    std::vector<tk::Rgb> palette_;    // a paletted file's: held at one byte a pixel
    SDL_Surface* surface_ = nullptr;  // the thread's until it ends
    std::string failure_;
    std::thread decoding_;
};

class Painter {
  public:
    // `scale`: screen pixels to one window pixel, 1 or more.
    explicit Painter(int scale = 1);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    int Scale() const { return scale_; }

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
    // Takes a decoding started before the painter was made, for the built-in picture whose
    // artwork at the painter's scale is that file: it is held until that picture is drawn.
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
    struct Sheet {
        SDL_Surface* surface = nullptr;
        std::uint64_t serial = 0;  // never given to another sheet
        std::uint64_t lastFrame = 0;
        bool large = false;
        // The last size it was stretched to, made once for as long as it is drawn so.
        SDL_Surface* stretched = nullptr;
        std::uint64_t stretchedSerial = 0;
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
    SDL_Point Text(const std::string& text, const tk::Font& font, tk::Rgb colour, int x, int y,
                   const tk::Rect& clip);
    // The text drawn once and cached; nullptr when it is empty or cannot be drawn. Callers
    // cut a text to what its box can show, so that a line of any length costs no more.
    const TextSheet* TextEntry(std::string_view text, const tk::Font& font, tk::Rgb colour);
    SDL_Rect OnScreen(const tk::Rect& rect) const;

    // The scale of the artwork a built-in picture is drawn from: the largest there is up to
    // ours (the rest of the way it is stretched); 0 for other pictures.
    int ArtworkScale(const tk::Bitmap& bitmap) const;
    // Waits for the picture decoded ahead and makes its surface the sheet's.
    void FinishAhead(Sheet& into);

    Sheet* BitmapSheet(const tk::Image& image, bool transparent);
    bool MakeSheet(const tk::Bitmap& bitmap, bool transparent, Sheet& sheet);
    // The sheet's pixels at `width` x `height`: the sheet itself, or its stretched copy.
    SDL_Surface* AtSize(Sheet& sheet, int width, int height, std::uint64_t& serial);
    // Lets go of the large sheets not drawn in this frame, least recently drawn first,
    // until `wanted` more bytes stay within the budget.
    void MakeRoomFor(std::size_t wanted);
    void Forget(Sheet& sheet);
    void ForgetUnusedBitmaps();
    void ForgetOldTexts();

    int scale_;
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
