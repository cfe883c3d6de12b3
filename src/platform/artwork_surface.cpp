#include "platform/artwork_surface.h"

#include <pixman.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "platform/palette_dither.h"
#include "toolkit/png.h"

namespace plimbo::platform {

namespace {

using tk::Rgb;

// Opaque pictures are in the format of the window's framebuffer on X11 desktops, so that
// drawing one is a copy of rows.
constexpr Uint32 kOpaqueFormat = SDL_PIXELFORMAT_RGB888;
constexpr Uint32 kSeeThroughFormat = SDL_PIXELFORMAT_ARGB8888;

// Rows of the reduced picture are made this many at a time, from the rows of the rendering
// they reach: the whole rendering is never held at once, only these rows of it.
constexpr int kBandRows = 32;

std::uint32_t* RowOf(SDL_Surface* surface, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
}

constexpr std::uint32_t Pack(Rgb c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// A straight RGBA pixel premultiplied, as pixman takes it (a8r8g8b8).
std::uint32_t Premultiplied(const std::uint8_t* rgba) {
    const unsigned a = rgba[3];
    const auto times = [a](unsigned c) { return (c * a + 127) / 255; };
    return (a << 24) | (times(rgba[0]) << 16) | (times(rgba[1]) << 8) | times(rgba[2]);
}

// Back from premultiplied to straight colour, as SDL blends it.
std::uint32_t Straight(std::uint32_t p) {
    const unsigned a = p >> 24;
    if (a == 0) return 0;
    const auto back = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
    return (a << 24) | (back(p >> 16 & 0xFF) << 16) | (back(p >> 8 & 0xFF) << 8) | back(p & 0xFF);
}

// The rendering's rows, fed from the top, made into the rows of the picture at its size by
// pixman's bilinear filter, a band at a time: each band from the rows of the rendering its
// samples reach, with the same mapping as the whole picture would have, so that the bands
// meet without a seam.
class Reduction {
  public:
    using Emit = std::function<void(int y, const std::uint32_t* row)>;

    Reduction(int sourceWidth, int sourceHeight, const ArtworkSize& size, int rendering,
              pixman_format_code_t format, Emit emit)
        : sourceWidth_(sourceWidth),
          sourceHeight_(sourceHeight),
          width_(size.width),
          height_(size.height),
          format_(format),
          emit_(std::move(emit)),
          band_(static_cast<std::size_t>(size.width) * kBandRows) {
        // Rendering pixels per screen pixel.
        acrossFixed_ = static_cast<pixman_fixed_t>((std::int64_t{rendering} * size.across << 16) /
                                                   size.acrossPer);
        downFixed_ =
            static_cast<pixman_fixed_t>((std::int64_t{rendering} * size.down << 16) / size.downPer);
        down_ = pixman_fixed_to_double(downFixed_);
    }

    void Push(const std::uint32_t* row) {
        strip_.insert(strip_.end(), row, row + sourceWidth_);
        ++pushed_;
        while (done_ < height_) {
            const int end = std::min(height_, done_ + kBandRows);
            if (pushed_ - 1 < LastRowFor(end - 1)) return;
            Band(end);
        }
    }

  private:
    // The first and last rows of the rendering that the samples of row y reach.
    int FirstRowFor(int y) const {
        return std::clamp(static_cast<int>(std::floor((y + 0.5) * down_ - 0.5)), 0,
                          sourceHeight_ - 1);
    }
    int LastRowFor(int y) const {
        return std::clamp(static_cast<int>(std::floor((y + 0.5) * down_ - 0.5)) + 1, 0,
                          sourceHeight_ - 1);
    }

    void Band(int end) {
        const int rows = pushed_ - first_;
        pixman_image_t* source =
            pixman_image_create_bits(format_, sourceWidth_, rows, strip_.data(), sourceWidth_ * 4);
        pixman_image_t* target =
            pixman_image_create_bits(format_, width_, end - done_, band_.data(), width_ * 4);
        pixman_transform_t transform;
        pixman_transform_init_identity(&transform);
        transform.matrix[0][0] = acrossFixed_;
        transform.matrix[1][1] = downFixed_;
        // The band's first row as the whole picture's row `done_`, from the strip's first row.
        transform.matrix[1][2] = pixman_double_to_fixed(done_ * down_ - first_);
        pixman_image_set_transform(source, &transform);
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // The picture's edge pixels go on beyond it, as when the whole picture is sampled.
        pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
        pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, width_,
                                 end - done_);
        pixman_image_unref(source);
        pixman_image_unref(target);
        for (int y = done_; y < end; ++y)
            emit_(y, band_.data() + static_cast<std::size_t>(y - done_) * width_);
        done_ = end;
        if (done_ < height_) {
            // The rows no later band reaches are let go.
            const int first = std::min(FirstRowFor(done_), pushed_);
            if (first > first_) {
                strip_.erase(
                    strip_.begin(),
                    strip_.begin() + static_cast<std::ptrdiff_t>(first - first_) * sourceWidth_);
                first_ = first;
            }
        }
    }

    int sourceWidth_;
    int sourceHeight_;
    int width_;
    int height_;
    pixman_format_code_t format_;
    Emit emit_;
    pixman_fixed_t acrossFixed_ = pixman_fixed_1;
    pixman_fixed_t downFixed_ = pixman_fixed_1;
    double down_ = 1;
    std::vector<std::uint32_t> strip_;  // rows first_ ... pushed_ - 1 of the rendering
    std::vector<std::uint32_t> band_;
    int first_ = 0;
    int pushed_ = 0;
    int done_ = 0;  // rows of the picture made
};

// Renderings of more pixels than this are decoded on a thread of their own while this one
// reduces what is decoded: the two take about as long (at 2.80, the 3x menu picture's 7
// million pixels in 39 ms on one thread, 22 on two).
constexpr std::size_t kDecodedAhead = std::size_t{1} << 20;  // pixels
// Rows handed from the decoding thread a batch at a time, at most this many batches ahead.
constexpr std::size_t kBatchRows = 16;
constexpr std::size_t kBatchesAhead = 4;

// `feed` (which decodes a rendering, giving its rows of `width` pixels in turn) runs on a
// thread of its own, and `take` gets each row on this one, in order. An error of the decoding
// is thrown here, once the rows before it are taken.
void RowsAhead(
    int width,
    const std::function<void(const std::function<void(int, const std::uint32_t*)>&)>& feed,
    const std::function<void(const std::uint32_t*)>& take) {
    const std::size_t rowSize = static_cast<std::size_t>(width);
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<std::uint32_t>> ready;
    std::vector<std::vector<std::uint32_t>> spare;
    bool finished = false;
    std::atomic<bool> stopped = false;  // the taker has gone (an error of its own)
    std::exception_ptr error;
    std::thread decoding([&] {
        std::vector<std::uint32_t> batch;
        const auto hand = [&] {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [&] { return ready.size() < kBatchesAhead || stopped; });
            ready.push_back(std::move(batch));
            batch.clear();
            if (!spare.empty()) {
                batch = std::move(spare.back());
                spare.pop_back();
                batch.clear();
            }
            changed.notify_all();
        };
        try {
            feed([&](int, const std::uint32_t* row) {
                if (stopped) throw std::runtime_error("stopped");
                batch.insert(batch.end(), row, row + rowSize);
                if (batch.size() >= kBatchRows * rowSize) hand();
            });
            if (!batch.empty()) hand();
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard<std::mutex> held(lock);
        finished = true;
        changed.notify_all();
    });
    try {
        for (;;) {
            std::vector<std::uint32_t> batch;
            {
                std::unique_lock<std::mutex> held(lock);
                changed.wait(held, [&] { return !ready.empty() || finished; });
                if (ready.empty()) break;
                batch = std::move(ready.front());
                ready.pop_front();
                changed.notify_all();
            }
            for (std::size_t at = 0; at + rowSize <= batch.size(); at += rowSize)
                take(batch.data() + at);
            std::lock_guard<std::mutex> held(lock);
            spare.push_back(std::move(batch));
        }
    } catch (...) {
        {
            std::lock_guard<std::mutex> held(lock);
            stopped = true;
            changed.notify_all();
        }
        decoding.join();
        throw;
    }
    decoding.join();
    if (error) std::rethrow_exception(error);
}

SDL_Surface* NewSurface(int width, int height, Uint32 format, std::string& failure) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
        0, width, height, SDL_BITSPERPIXEL(format) == 8 ? 8 : 32, format);
    if (surface == nullptr) {
        failure = "picture " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                  SDL_GetError();
    }
    return surface;
}

// Decodes the rendering and hands its rows on, as 32-bit pixels in the 0xAARRGGBB pixman
// reads: opaque ones as they are, see-through ones premultiplied.
void FeedRows(const tk::Bitmap& bitmap, const tk::PictureFile& file, std::span<const Rgb> palette,
              bool seeThrough, const std::function<void(int, const std::uint32_t*)>& row) {
    const int width = tk::ReadPngSize(file).width;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width));
    if (seeThrough && bitmap.Coverage()) {
        tk::DecodePngRgba(file, [&](int y, const std::uint8_t* from) {
            for (int x = 0; x < width; ++x)
                pixels[x] = Premultiplied(from + 4 * x);
            row(y, pixels.data());
        });
    } else if (seeThrough) {
        const std::uint32_t key = Pack(bitmap.KeyColour());
        tk::DecodePng(file, [&](int y, const Rgb* from) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = Pack(from[x]);
                pixels[x] = pixel == key ? 0 : pixel;
            }
            row(y, pixels.data());
        });
    } else if (!palette.empty()) {
        std::uint32_t colours[256] = {};
        for (std::size_t k = 0; k < palette.size() && k < 256; ++k)
            colours[k] = Pack(palette[k]);
        tk::DecodePngIndexed(file, [&](int y, const std::uint8_t* from) {
            for (int x = 0; x < width; ++x)
                pixels[x] = colours[from[x]];
            row(y, pixels.data());
        });
    } else {
        tk::DecodePng(file, [&](int y, const Rgb* from) {
            for (int x = 0; x < width; ++x)
                pixels[x] = Pack(from[x]);
            row(y, pixels.data());
        });
    }
}

// The rendering as it stands into the surface, which has its size.
void DecodeWhole(const tk::Bitmap& bitmap, const tk::PictureFile& file,
                 std::span<const Rgb> palette, bool seeThrough, SDL_Surface* into) {
    const int height = into->h;
    if (!seeThrough && !palette.empty()) {
        tk::DecodePngIndexed(file, [&](int y, const std::uint8_t* from) {
            if (y >= height) return;
            std::memcpy(static_cast<std::uint8_t*>(into->pixels) +
                            static_cast<std::ptrdiff_t>(y) * into->pitch,
                        from, static_cast<std::size_t>(into->w));
        });
        return;
    }
    if (seeThrough && bitmap.Coverage()) {
        tk::DecodePngRgba(file, [&](int y, const std::uint8_t* from) {
            if (y >= height) return;
            std::uint32_t* to = RowOf(into, y);
            for (int x = 0; x < into->w; ++x) {
                const std::uint8_t* p = from + 4 * x;
                to[x] = p[3] == 0 ? 0
                                  : (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
                                        (std::uint32_t{p[1]} << 8) | p[2];
            }
        });
        return;
    }
    tk::DecodePng(file, [&](int y, const Rgb* from) {
        if (y >= height) return;
        std::uint32_t* to = RowOf(into, y);
        for (int x = 0; x < into->w; ++x)
            to[x] = Pack(from[x]);
    });
    if (seeThrough) {
        // The key is known once the last row is in: the see-through pixels go in a second pass.
        const std::uint32_t key = RowOf(into, height - 1)[0];
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = RowOf(into, y);
            for (int x = 0; x < into->w; ++x) {
                if (row[x] == key) row[x] = 0;
            }
        }
    }
}

}  // namespace

ArtworkSize ArtworkSize::Natural(const tk::Bitmap& bitmap, Scale scale) {
    return {scale.Covering(bitmap.Width()),
            scale.Covering(bitmap.Height()),
            Scale::kSteps,
            scale.Steps(),
            Scale::kSteps,
            scale.Steps()};
}

ArtworkSize ArtworkSize::Stretched(const tk::Bitmap& bitmap, int width, int height) {
    return {
        width, height, bitmap.Width(), std::max(1, width), bitmap.Height(), std::max(1, height)};
}

int RenderingFor(const tk::Bitmap& bitmap, const ArtworkSize& size) {
    int largest = 0;
    for (int k = 1; k <= tk::kLargestArtworkScale; ++k) {
        if (bitmap.Artwork(k) == nullptr) continue;
        largest = k;
        if (k * size.across >= size.acrossPer && k * size.down >= size.downPer) return k;
    }
    return largest;
}

std::size_t ArtworkBytes(const tk::Bitmap& bitmap, const ArtworkSize& size, bool seeThrough) {
    const int k = std::max(1, RenderingFor(bitmap, size));
    const bool paletted = !seeThrough && bitmap.Paletted(k);
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) *
           (paletted ? 1 : sizeof(std::uint32_t));
}

SDL_Surface* MakeArtworkSurface(const tk::Bitmap& bitmap, const ArtworkSize& size, bool seeThrough,
                                std::string& failure) {
    const int k = RenderingFor(bitmap, size);
    if (k == 0) {
        failure = "picture without artwork";
        return nullptr;
    }
    const tk::PictureFile& file = *bitmap.Artwork(k);
    const std::span<const Rgb> palette = bitmap.Palette(k);
    const bool paletted = !seeThrough && !palette.empty();
    const Uint32 format = paletted     ? Uint32{SDL_PIXELFORMAT_INDEX8}
                          : seeThrough ? kSeeThroughFormat
                                       : kOpaqueFormat;
    SDL_Surface* surface = NewSurface(size.width, size.height, format, failure);
    if (surface == nullptr) return nullptr;
    if (paletted) {
        std::vector<SDL_Color> colours;
        for (const Rgb c : palette)
            colours.push_back({c.r, c.g, c.b, 255});
        SDL_SetPaletteColors(surface->format->palette, colours.data(), 0,
                             static_cast<int>(colours.size()));
    }
    try {
        const bool asRendered = size.across * k == size.acrossPer &&
                                size.down * k == size.downPer && size.width == k * bitmap.Width() &&
                                size.height == k * bitmap.Height();
        if (asRendered) {
            DecodeWhole(bitmap, file, palette, seeThrough, surface);
        } else {
            std::unique_ptr<PaletteDither> dither;
            if (paletted) dither = std::make_unique<PaletteDither>(palette, size.width);
            const pixman_format_code_t samples = seeThrough ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
            Reduction reduction(k * bitmap.Width(), k * bitmap.Height(), size, k, samples,
                                [&](int y, const std::uint32_t* row) {
                                    if (dither) {
                                        dither->Row(
                                            y, row,
                                            static_cast<std::uint8_t*>(surface->pixels) +
                                                static_cast<std::ptrdiff_t>(y) * surface->pitch);
                                    } else if (seeThrough) {
                                        std::uint32_t* to = RowOf(surface, y);
                                        for (int x = 0; x < size.width; ++x)
                                            to[x] = Straight(row[x]);
                                    } else {
                                        std::memcpy(RowOf(surface, y), row,
                                                    static_cast<std::size_t>(size.width) * 4);
                                    }
                                });
            const auto feed = [&](const std::function<void(int, const std::uint32_t*)>& row) {
                FeedRows(bitmap, file, palette, seeThrough, row);
            };
            const std::size_t texels = static_cast<std::size_t>(k * bitmap.Width()) *
                                       static_cast<std::size_t>(k * bitmap.Height());
            if (texels > kDecodedAhead) {
                RowsAhead(k * bitmap.Width(), feed,
                          [&](const std::uint32_t* row) { reduction.Push(row); });
            } else {
                feed([&](int, const std::uint32_t* row) { reduction.Push(row); });
            }
        }
    } catch (const std::exception& error) {
        failure = error.what();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_SetSurfaceBlendMode(surface, seeThrough ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    return surface;
}

PictureDecode::PictureDecode(const tk::Bitmap& bitmap, const ArtworkSize& size)
    : bitmap_(bitmap), size_(size) {
    const int k = RenderingFor(bitmap_, size_);
    if (k == 0) {
        failure_ = "picture without artwork";
        return;
    }
    file_ = *bitmap_.Artwork(k);
    // The thread touches nothing but the bitmap's files, the surface and the failure.
    making_ =
        std::thread([this] { surface_ = MakeArtworkSurface(bitmap_, size_, false, failure_); });
}

PictureDecode::~PictureDecode() {
    if (making_.joinable()) making_.join();
    SDL_FreeSurface(surface_);
}

std::size_t PictureDecode::Bytes() const {
    return file_.data != nullptr ? ArtworkBytes(bitmap_, size_, false) : 0;
}

SDL_Surface* PictureDecode::Take(std::string& failure) {
    if (making_.joinable()) making_.join();
    failure = failure_;
    return std::exchange(surface_, nullptr);
}

}  // namespace plimbo::platform
