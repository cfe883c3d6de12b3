// Built-in pictures made into surfaces at the size they are drawn on the screen. The build
// renders each picture's artwork at 1x, 2x and 3x; a picture drawn at one of those sizes is
// decoded from its rendering as it stands, one drawn at any other size is reduced from the
// next larger rendering (never enlarged from a smaller one, but beyond 3x), with pixman's
// bilinear filter. A large picture's rendering is in 256 colours: it is held at one byte a
// pixel with that palette, a reduced one dithered back to it. Tiles keep their coverage,
// reduced with it, so that their edges mix with what lies below them and never with their
// see-through colour.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "platform/scale.h"
#include "toolkit/bitmap.h"

namespace plimbo::platform {

// The size a built-in picture is drawn at, in screen pixels, and how far across and down the
// picture one screen pixel reaches, in the picture's own pixels: across / acrossPer each.
struct ArtworkSize {
    int width = 0;
    int height = 0;
    int across = 1;
    int acrossPer = 1;
    int down = 1;
    int downPer = 1;

    // At its own size at the scale: the whole picture and the part of a pixel beyond, as the
    // picture covers its box wherever the box's edges fall (Scale::Covering).
    static ArtworkSize Natural(const tk::Bitmap& bitmap, Scale scale);
    // Squeezed or stretched to `width` x `height` screen pixels.
    static ArtworkSize Stretched(const tk::Bitmap& bitmap, int width, int height);
    friend bool operator==(const ArtworkSize&, const ArtworkSize&) = default;
};

// The rendering (1 to 3) a picture is drawn from at that size: the smallest at least as large
// as the size asks, or the largest there is.
int RenderingFor(const tk::Bitmap& bitmap, const ArtworkSize& size);

// What the surface of a built-in picture at that size takes, in bytes.
std::size_t ArtworkBytes(const tk::Bitmap& bitmap, const ArtworkSize& size, bool seeThrough);

// The surface of a built-in picture at that size. Opaque: one byte a pixel with the palette
// when its rendering has one (the large pictures), otherwise in the screen's format, with
// SDL_BLENDMODE_NONE. See-through (`seeThrough`): ARGB8888 blended, transparent where the
// picture's coverage or, for artwork without one, its see-through colour leaves it out.
// nullptr, with the reason in `failure`, when it cannot be made.
SDL_Surface* MakeArtworkSurface(const tk::Bitmap& bitmap, const ArtworkSize& size, bool seeThrough,
                                std::string& failure);

// A large opaque built-in picture made into its surface on a thread of its own while the
// caller goes on: the menu picture, all of the first frame, is made while SDL starts up.
class PictureDecode {
  public:
    PictureDecode(const tk::Bitmap& bitmap, const ArtworkSize& size);
    ~PictureDecode();  // waits for the end
    PictureDecode(const PictureDecode&) = delete;
    PictureDecode& operator=(const PictureDecode&) = delete;

    // The rendering it is made from, and the size.
    const tk::PictureFile& File() const { return file_; }
    const ArtworkSize& Size() const { return size_; }
    // What its pixels take.
    std::size_t Bytes() const;
    // Waits for the end: the surface, from now on the caller's, or nullptr with the reason
    // in `failure`.
    SDL_Surface* Take(std::string& failure);

  private:
    tk::Bitmap bitmap_;  // the files, never their pixels
    ArtworkSize size_;
    tk::PictureFile file_;
    SDL_Surface* surface_ = nullptr;  // the thread's until it ends
    std::string failure_;
    std::thread making_;
};

}  // namespace plimbo::platform
