// A large built-in picture decoded ahead, on a thread of its own ("plimbo-decode").
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "raster/artwork_size.h"
#include "raster/surface.h"
#include "toolkit/bitmap.h"

namespace plimbo::paint {

// A large opaque built-in picture made into its surface on a thread of its own while the
// caller goes on: the menu picture, all of the first frame, is made while SDL starts up.
class PictureDecode {
  public:
    PictureDecode(const tk::Bitmap& bitmap, const raster::ArtworkSize& size);
    ~PictureDecode();  // waits for the end
    PictureDecode(const PictureDecode&) = delete;
    PictureDecode& operator=(const PictureDecode&) = delete;

    // The rendering it is made from, and the size.
    const tk::PictureFile& File() const { return file_; }
    const raster::ArtworkSize& Size() const { return size_; }
    // What its pixels take.
    std::size_t Bytes() const;
    // Waits for the end: the surface, from now on the caller's, or nullptr with the reason
    // in `failure`.
    std::unique_ptr<raster::Surface> Take(std::string& failure);

  private:
    tk::Bitmap bitmap_;  // the files, never their pixels
    raster::ArtworkSize size_;
    tk::PictureFile file_;
    std::unique_ptr<raster::Surface> surface_;  // the thread's until it ends
    std::string failure_;
    std::thread making_;
};

}  // namespace plimbo::paint
