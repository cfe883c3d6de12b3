// Pictures made into surfaces once and reused: built-in pictures from their artwork at the
// size they are drawn (paint/artwork_surface.h), others from their pixels. Large
// pictures share a budget: those out of view are let go when a new one needs the room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "paint/frame_steps.h"
#include "paint/picture_decode.h"
#include "raster/scale.h"
#include "raster/surface.h"
#include "toolkit/bitmap.h"

namespace plimbo::paint {

class PictureCache {
  public:
    PictureCache(raster::Scale scale, PaintClock& clock) : scale_(scale), clock_(clock) {}
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture's pixels at `width` x `height` screen pixels, with their serial: at its own
    // size, made at that size (from its artwork) or stretched to it (from its pixels).
    // nullptr when it cannot be made.
    const raster::Surface* Surface(const tk::Image& image, bool transparent, int width, int height,
                                   std::uint64_t& serial);
    // Starts decoding a large opaque built-in picture into its surface on a thread of its
    // own, while the caller goes on; drawing it waits for the end of the decoding.
    void StartDecoding(const tk::Image& image);
    // Takes a decoding started elsewhere, for a built-in picture at its own size at the
    // scale: it is held until the picture of that file is drawn.
    void TakeDecoding(std::unique_ptr<PictureDecode> decode);
    // Bytes held by the surfaces of large pictures.
    std::size_t LargeBytes() const { return largeBytes_; }
    // After a frame: lets go of the bitmaps that only the cache still holds, now and then.
    void Sweep();
    // The screen's scale is now `scale`: every picture is made again, at it, when next drawn.
    void Rescale(raster::Scale scale);

  private:
    // A picture's pixels as drawn: opaque ones in the 0x00RRGGBB of the screen, see-through
    // ones as 0xAARRGGBB with the key colour fully transparent.
    // The same picture at another size than its own, made once for as long as it is drawn so.
    struct Sized {
        std::unique_ptr<raster::Surface> surface;
        std::uint64_t serial = 0;
        std::uint64_t lastFrame = 0;
    };
    struct Sheet {
        std::unique_ptr<raster::Surface> surface;  // at its own size at the scale
        std::uint64_t serial = 0;                  // never given to another sheet
        std::uint64_t lastFrame = 0;
        bool large = false;
        std::vector<Sized> sized;  // the last few other sizes it was drawn at
    };
    struct BitmapSheets {
        tk::Image keep;  // holds the bitmap, so that its address is not reused while cached
        Sheet plain;
        Sheet keyed;
    };

    // A built-in picture, drawn from its artwork.
    static bool IsArtwork(const tk::Bitmap& bitmap);
    // Waits for the picture decoded ahead and makes its surface the sheet's.
    void FinishAhead(Sheet& into);

    Sheet* BitmapSheet(const tk::Image& image, bool transparent);
    bool MakeSheet(const tk::Bitmap& bitmap, bool transparent, Sheet& sheet);
    // The sheet's pixels at `width` x `height` screen pixels: the sheet itself, or the picture
    // made at that size (from its artwork) or stretched to it (from its pixels).
    const raster::Surface* AtSize(const tk::Bitmap& bitmap, bool transparent, Sheet& sheet,
                                  int width, int height, std::uint64_t& serial);
    // Lets go of the large sheets not drawn in this frame, least recently drawn first,
    // until `wanted` more bytes stay within the budget.
    void MakeRoomFor(std::size_t wanted);
    void Forget(Sheet& sheet);
    void ForgetUnusedBitmaps();

    raster::Scale scale_;
    PaintClock& clock_;
    std::unordered_map<const tk::Bitmap*, BitmapSheets> bitmaps_;
    std::size_t bitmapsAtLastSweep_ = 0;
    std::size_t largeBytes_ = 0;
    std::unique_ptr<PictureDecode> ahead_;
};

}  // namespace plimbo::paint
