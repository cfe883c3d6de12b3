#include "paint/picture_cache.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "paint/artwork_surface.h"
#include "raster/artwork_size.h"

namespace plimbo::paint {

namespace {

using tk::Rgb;

// Pictures of more pixels than this count against the budget below.
constexpr std::size_t kLargePicture = 256 * 256;
// The surfaces of large pictures kept at once, at 1x: the menu picture or the game's backdrop
// (0.75 MiB each at one byte a pixel) with the playfield and the high-score panel (0.23 MiB
// each). The menu and the backdrop are never on view together: the one out of view is let go
// and made again (in a few milliseconds) when it comes back, rather than held the whole time.
constexpr std::size_t kLargePictureBudget = std::size_t{5} << 18;  // bytes, times scale squared
// Bitmaps that only the cache still holds are let go after this many new ones.
constexpr std::size_t kBitmapSweepEvery = 64;
// No picture is stretched beyond this many pixels a side: far beyond any window.
constexpr int kLargestStretch = 1 << 15;

// A picture drawn at more sizes than this (the preview's cells, a banner unrolling) keeps the
// ones drawn last.
constexpr std::size_t kSizesKept = 4;

}  // namespace

PictureCache::~PictureCache() {
    ahead_.reset();
    for (auto& [bitmap, sheets] : bitmaps_) {
        Forget(sheets.plain);
        Forget(sheets.keyed);
    }
}

const raster::Surface* PictureCache::Surface(const tk::Image& image, bool transparent, int width,
                                             int height, std::uint64_t& serial) {
    Sheet* sheet = BitmapSheet(image, transparent);
    if (sheet == nullptr) return nullptr;
    return AtSize(*image, transparent, *sheet, width, height, serial);
}

void PictureCache::Rescale(raster::Scale scale) {
    ahead_.reset();
    for (auto& [bitmap, sheets] : bitmaps_) {
        Forget(sheets.plain);
        Forget(sheets.keyed);
    }
    bitmaps_.clear();
    bitmapsAtLastSweep_ = 0;
    scale_ = scale;
}

void PictureCache::Sweep() {
    if (bitmaps_.size() >= bitmapsAtLastSweep_ + kBitmapSweepEvery) ForgetUnusedBitmaps();
}

bool PictureCache::IsArtwork(const tk::Bitmap& bitmap) {
    return bitmap.Artwork(1) != nullptr;
}

void PictureCache::StartDecoding(const tk::Image& image) {
    if (ahead_ || !image || bitmaps_.contains(image.get()) || !IsArtwork(*image)) return;
    const raster::ArtworkSize size = raster::ArtworkSize::Natural(*image, scale_);
    if (static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) <=
        kLargePicture) {
        return;
    }
    TakeDecoding(std::make_unique<PictureDecode>(*image, size));
}

void PictureCache::TakeDecoding(std::unique_ptr<PictureDecode> decode) {
    if (ahead_ || !decode) return;
    const std::size_t bytes = decode->Bytes();
    MakeRoomFor(bytes);
    largeBytes_ += bytes;
    ahead_ = std::move(decode);
}

void PictureCache::FinishAhead(Sheet& into) {
    largeBytes_ -= ahead_->Bytes();
    std::string failure;
    std::unique_ptr<raster::Surface> surface = ahead_->Take(failure);
    ahead_.reset();
    if (surface == nullptr) {
        // Made as any other picture, which fails alike and says why.
        std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
        return;
    }
    largeBytes_ += surface->Bytes();
    into = Sheet{std::move(surface), clock_.NewSerial(), clock_.frame, true, {}};
}

PictureCache::Sheet* PictureCache::BitmapSheet(const tk::Image& image, bool transparent) {
    BitmapSheets& entry = bitmaps_[image.get()];
    entry.keep = image;
    Sheet& sheet = transparent ? entry.keyed : entry.plain;
    if (ahead_ && !transparent && sheet.surface == nullptr && IsArtwork(*image)) {
        const raster::ArtworkSize size = raster::ArtworkSize::Natural(*image, scale_);
        const tk::PictureFile* file =
            image->Artwork(std::max(1, raster::RenderingFor(*image, size)));
        if (file != nullptr && file->data == ahead_->File().data && size == ahead_->Size()) {
            FinishAhead(sheet);
        }
    }
    if (sheet.surface == nullptr && !MakeSheet(*image, transparent, sheet)) return nullptr;
    sheet.lastFrame = clock_.frame;
    return &sheet;
}

bool PictureCache::MakeSheet(const tk::Bitmap& bitmap, bool transparent, Sheet& sheet) {
    // A built-in picture comes from its artwork at its own size at our scale; any other from
    // its pixels, at its own size (stretched to the scale as it is drawn).
    if (IsArtwork(bitmap)) {
        const raster::ArtworkSize size = raster::ArtworkSize::Natural(bitmap, scale_);
        const bool large =
            static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) >
            kLargePicture;
        if (large) MakeRoomFor(raster::ArtworkBytes(bitmap, size, transparent));
        std::string failure;
        std::unique_ptr<raster::Surface> made =
            MakeArtworkSurface(bitmap, size, transparent, failure);
        if (made == nullptr) {
            std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
            return false;
        }
        if (large) largeBytes_ += made->Bytes();
        sheet = Sheet{std::move(made), clock_.NewSerial(), clock_.frame, large, {}};
        return true;
    }
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool large = count > kLargePicture;
    if (large) MakeRoomFor(count * sizeof(std::uint32_t));
    // Pictures of pixels rather than artwork are in the screen's format, so that drawing one
    // is a copy of rows.
    std::string failure;
    std::unique_ptr<raster::Surface> made = raster::Surface::Make(
        width, height,
        transparent ? raster::PixelFormat::kSeeThrough : raster::PixelFormat::kOpaque, failure);
    if (made == nullptr) {
        std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
        return false;
    }
    const std::vector<Rgb>& pixels = bitmap.Pixels();
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = made->Row(y);
        const Rgb* from = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = raster::OpaquePixel(from[x]);
    }
    if (transparent) raster::LeaveOutKey(*made);
    if (large) largeBytes_ += made->Bytes();
    sheet = Sheet{std::move(made), clock_.NewSerial(), clock_.frame, large, {}};
    return true;
}

const raster::Surface* PictureCache::AtSize(const tk::Bitmap& bitmap, bool transparent,
                                            Sheet& sheet, int width, int height,
                                            std::uint64_t& serial) {
    const raster::Surface& own = *sheet.surface;
    if (own.Width() == width && own.Height() == height) {
        serial = sheet.serial;
        return &own;
    }
    for (Sized& sized : sheet.sized) {
        if (sized.surface->Width() == width && sized.surface->Height() == height) {
            sized.lastFrame = clock_.frame;
            serial = sized.serial;
            return sized.surface.get();
        }
    }
    // Far beyond any window: a box of the form's asks for no more.
    if (width <= 0 || height <= 0 || width > kLargestStretch || height > kLargestStretch) {
        return nullptr;
    }
    // A built-in picture is made at that size from its artwork, a picture of pixels
    // stretched from them.
    std::string failure;
    std::unique_ptr<raster::Surface> made =
        IsArtwork(bitmap)
            ? MakeArtworkSurface(bitmap, raster::ArtworkSize::Stretched(bitmap, width, height),
                                 transparent, failure)
            : raster::Stretch(own, width, height, failure);
    if (made == nullptr) {
        std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
        return nullptr;
    }
    if (sheet.sized.size() >= kSizesKept) {
        auto oldest = std::min_element(
            sheet.sized.begin(), sheet.sized.end(),
            [](const Sized& a, const Sized& b) { return a.lastFrame < b.lastFrame; });
        if (sheet.large) largeBytes_ -= oldest->surface->Bytes();
        sheet.sized.erase(oldest);
    }
    if (sheet.large) largeBytes_ += made->Bytes();
    sheet.sized.push_back({std::move(made), clock_.NewSerial(), clock_.frame});
    serial = sheet.sized.back().serial;
    return sheet.sized.back().surface.get();
}

void PictureCache::MakeRoomFor(std::size_t wanted) {
    const auto steps = static_cast<std::size_t>(scale_.Steps());
    const std::size_t budget =
        kLargePictureBudget * steps * steps / (raster::Scale::kSteps * raster::Scale::kSteps);
    while (largeBytes_ + wanted > budget) {
        Sheet* oldest = nullptr;
        for (auto& [bitmap, sheets] : bitmaps_) {
            for (Sheet* t : {&sheets.plain, &sheets.keyed}) {
                if (t->surface == nullptr || !t->large || t->lastFrame == clock_.frame) continue;
                if (oldest == nullptr || t->lastFrame < oldest->lastFrame) oldest = t;
            }
        }
        // Everything large is on view: go over the budget rather than draw less.
        if (oldest == nullptr) return;
        Forget(*oldest);
    }
}

void PictureCache::Forget(Sheet& sheet) {
    if (sheet.surface == nullptr) return;
    if (sheet.large) {
        largeBytes_ -= sheet.surface->Bytes();
        for (const Sized& sized : sheet.sized)
            largeBytes_ -= sized.surface->Bytes();
    }
    sheet = Sheet{};
}

void PictureCache::ForgetUnusedBitmaps() {
    for (auto it = bitmaps_.begin(); it != bitmaps_.end();) {
        if (it->second.keep.use_count() == 1) {
            Forget(it->second.plain);
            Forget(it->second.keyed);
            it = bitmaps_.erase(it);
        } else {
            ++it;
        }
    }
    bitmapsAtLastSweep_ = bitmaps_.size();
}

}  // namespace plimbo::paint
