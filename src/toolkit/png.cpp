#include "toolkit/png.h"

#include <spng.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tk {

namespace {

// Far beyond any picture of the game at any scale; a header claiming more is damaged.
constexpr std::uint32_t kLargestSide = 16384;  // pixels

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

[[noreturn]] void Fail(const char* step, int error) {
    throw std::runtime_error(std::string("built-in picture: ") + step + ": " +
                             spng_strerror(error));
}

Context Open(const PictureFile& file) {
    // The files are the build's own, whole inside the program: their checksums held when
    // they were written, and checking them again costs a tenth of the decoding.
    Context context(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32), &spng_ctx_free);
    if (!context) throw std::runtime_error("built-in picture: out of memory");
    if (const int e = spng_set_crc_action(context.get(), SPNG_CRC_USE, SPNG_CRC_USE)) {
        Fail("checksums", e);
    }
    if (const int e = spng_set_image_limits(context.get(), kLargestSide, kLargestSide)) {
        Fail("limits", e);
    }
    if (const int e = spng_set_png_buffer(context.get(), file.data, file.size)) {
        Fail("file", e);
    }
    return context;
}

}  // namespace

PngSize ReadPngSize(const PictureFile& file) {
    if (file.data == nullptr) throw std::runtime_error("built-in picture: no file");
    const Context context = Open(file);
    spng_ihdr header{};
    if (const int e = spng_get_ihdr(context.get(), &header)) Fail("header", e);
    return {static_cast<int>(header.width), static_cast<int>(header.height)};
}

void DecodePng(const PictureFile& file, const std::function<void(int y, const Rgb* row)>& row) {
    const Context context = Open(file);
    spng_ihdr header{};
    if (const int e = spng_get_ihdr(context.get(), &header)) Fail("header", e);
    if (const int e =
            spng_decode_image(context.get(), nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE)) {
        Fail("decoding", e);
    }
    std::vector<Rgb> pixels(header.width);
    const std::size_t bytes = pixels.size() * sizeof(Rgb);
    for (std::uint32_t y = 0; y < header.height; ++y) {
        const int e = spng_decode_row(context.get(), pixels.data(), bytes);
        // The last row reports the end of the image.
        if (e != 0 && !(e == SPNG_EOI && y + 1 == header.height)) Fail("decoding", e);
        row(static_cast<int>(y), pixels.data());
    }
}

}  // namespace tk
