/*
 * Runs MakeArtworkSurface on a thread that the constructor starts; Take and the destructor join
 * it, and the caller's side reads surface_ and failure_ only after that join.
 */
#include "paint/picture_decode.h"

#include <pthread.h>

#include <utility>

#include "paint/artwork_surface.h"

namespace plimbo::paint {

PictureDecode::PictureDecode(const tk::Bitmap& bitmap, const raster::ArtworkSize& size)
    : bitmap_(bitmap), size_(size) {
    const int k = raster::RenderingFor(bitmap_, size_);
    if (k == 0) {
        failure_ = "picture without artwork";
        return;
    }
    // Set before the thread starts, so File() and Bytes() need not wait for it.
    file_ = *bitmap_.Artwork(k);
    // The thread touches nothing but the bitmap's files, the surface and the failure.
    making_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "plimbo-decode");
        surface_ = MakeArtworkSurface(bitmap_, size_, false, failure_);
    });
}

PictureDecode::~PictureDecode() {
    if (making_.joinable()) making_.join();
}

std::size_t PictureDecode::Bytes() const {
    return file_.data != nullptr ? raster::ArtworkBytes(bitmap_, size_, false) : 0;
}

std::unique_ptr<raster::Surface> PictureDecode::Take(std::string& failure) {
    if (making_.joinable()) making_.join();
    failure = failure_;
    // Moved out: a second Take gives nullptr.
    return std::move(surface_);
}

}  // namespace plimbo::paint
