#include "platform/video/picture_cache.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/video/artwork_surface.h"
#include "raster/artwork_size.h"

namespace plimbo::platform {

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

constexpr std::uint32_t Opaque(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// Pictures of pixels rather than artwork, in the format of the window's framebuffer on X11
// desktops, so that drawing one is a copy of rows.
constexpr Uint32 kOpaqueFormat = SDL_PIXELFORMAT_RGB888;
constexpr Uint32 kSeeThroughFormat = SDL_PIXELFORMAT_ARGB8888;
// A picture drawn at more sizes than this (the preview's cells, a banner unrolling) keeps the
// ones drawn last.
constexpr std::size_t kSizesKept = 4;

std::uint32_t* RowOf(SDL_Surface* surface, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

std::size_t BytesOf(const SDL_Surface* surface) {
    return static_cast<std::size_t>(surface->h) * static_cast<std::size_t>(surface->pitch);
}

}  // namespace

PictureCache::~PictureCache() {
    ahead_.reset();
    for (auto& [bitmap, sheets] : bitmaps_) {
        Forget(sheets.plain);
        Forget(sheets.keyed);
    }
}

SDL_Surface* PictureCache::Surface(const tk::Image& image, bool transparent, int width, int height,
                                   std::uint64_t& serial) {
    Sheet* sheet = BitmapSheet(image, transparent);
    if (sheet == nullptr) return nullptr;
    return AtSize(*image, transparent, *sheet, width, height, serial);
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
    SDL_Surface* surface = ahead_->Take(failure);
    ahead_.reset();
    if (surface == nullptr) {
        // Made as any other picture, which fails alike and says why.
        std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
        return;
    }
    into = Sheet{surface, clock_.NewSerial(), clock_.frame, true, {}};
    largeBytes_ += BytesOf(surface);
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
        SDL_Surface* made = MakeArtworkSurface(bitmap, size, transparent, failure);
        if (made == nullptr) {
            std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
            return false;
        }
        sheet = Sheet{made, clock_.NewSerial(), clock_.frame, large, {}};
        if (large) largeBytes_ += BytesOf(made);
        return true;
    }
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool large = count > kLargePicture;
    if (large) MakeRoomFor(count * sizeof(std::uint32_t));
    SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(
        0, width, height, 32, transparent ? kSeeThroughFormat : kOpaqueFormat);
    if (made == nullptr) {
        std::fprintf(stderr, "Plimbo: picture %dx%d: %s\n", width, height, SDL_GetError());
        return false;
    }
    const std::vector<Rgb>& pixels = bitmap.Pixels();
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = RowOf(made, y);
        const Rgb* from = pixels.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = Opaque(from[x]);
    }
    if (transparent) {
        const std::uint32_t key = RowOf(made, height - 1)[0];
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = RowOf(made, y);
            for (int x = 0; x < width; ++x) {
                if (row[x] == key) row[x] = 0;
            }
        }
    }
    SDL_SetSurfaceBlendMode(made, transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    sheet = Sheet{made, clock_.NewSerial(), clock_.frame, large, {}};
    if (large) largeBytes_ += BytesOf(made);
    return true;
}

SDL_Surface* PictureCache::Stretch(SDL_Surface* own, int width, int height) {
    // One byte a pixel is for the large pictures at their own size: stretched, they are in
    // the screen's format.
    const bool indexed = SDL_ISPIXELFORMAT_INDEXED(own->format->format);
    const Uint32 format = indexed ? kOpaqueFormat : own->format->format;
    SDL_Surface* stretched = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    if (stretched == nullptr) {
        std::fprintf(stderr, "Plimbo: picture %dx%d: %s\n", width, height, SDL_GetError());
        return nullptr;
    }
    // A squeezed picture reads better blended than with rows left out; see-through pictures
    // of pixels keep whole pixels, or their edges would blend with the transparent ones.
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(own, &blend);
    SDL_Surface* source = indexed ? SDL_ConvertSurfaceFormat(own, format, 0) : own;
    if (blend != SDL_BLENDMODE_NONE || source == nullptr ||
        SDL_SoftStretchLinear(source, nullptr, stretched, nullptr) != 0) {
        SDL_SetSurfaceBlendMode(own, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(own, nullptr, stretched, nullptr);
        SDL_SetSurfaceBlendMode(own, blend);
    }
    if (source != own) SDL_FreeSurface(source);
    SDL_SetSurfaceBlendMode(stretched, blend);
    return stretched;
}

SDL_Surface* PictureCache::AtSize(const tk::Bitmap& bitmap, bool transparent, Sheet& sheet,
                                  int width, int height, std::uint64_t& serial) {
    SDL_Surface* own = sheet.surface;
    if (own->w == width && own->h == height) {
        serial = sheet.serial;
        return own;
    }
    for (Sized& sized : sheet.sized) {
        if (sized.surface->w == width && sized.surface->h == height) {
            sized.lastFrame = clock_.frame;
            serial = sized.serial;
            return sized.surface;
        }
    }
    // Far beyond any window: a box of the form's asks for no more.
    if (width <= 0 || height <= 0 || width > kLargestStretch || height > kLargestStretch) {
        return nullptr;
    }
    // A built-in picture is made at that size from its artwork, a picture of pixels
    // stretched from them.
    SDL_Surface* made = nullptr;
    if (IsArtwork(bitmap)) {
        std::string failure;
        made = MakeArtworkSurface(bitmap, raster::ArtworkSize::Stretched(bitmap, width, height),
                                  transparent, failure);
        if (made == nullptr) std::fprintf(stderr, "Plimbo: %s\n", failure.c_str());
    } else {
        made = Stretch(own, width, height);
    }
    if (made == nullptr) return nullptr;
    if (sheet.sized.size() >= kSizesKept) {
        auto oldest = std::min_element(
            sheet.sized.begin(), sheet.sized.end(),
            [](const Sized& a, const Sized& b) { return a.lastFrame < b.lastFrame; });
        if (sheet.large) largeBytes_ -= BytesOf(oldest->surface);
        SDL_FreeSurface(oldest->surface);
        sheet.sized.erase(oldest);
    }
    sheet.sized.push_back({made, clock_.NewSerial(), clock_.frame});
    if (sheet.large) largeBytes_ += BytesOf(made);
    serial = sheet.sized.back().serial;
    return made;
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
    if (sheet.large) largeBytes_ -= BytesOf(sheet.surface);
    SDL_FreeSurface(sheet.surface);
    for (const Sized& sized : sheet.sized) {
        if (sheet.large) largeBytes_ -= BytesOf(sized.surface);
        SDL_FreeSurface(sized.surface);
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

}  // namespace plimbo::platform
