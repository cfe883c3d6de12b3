/*
 * Reads sizes, palettes and pixels from PNG files held in memory, using libspng. Each public
 * function opens a context of its own, reads the header and then takes what it needs, so calls
 * share no state and may come in any order. Pixels are decoded progressively into a buffer of one
 * row, which is handed to the caller's function and then overwritten. Errors are thrown, and the
 * context is freed on the way out; a caller may already have received the rows above the damage.
 */
#include "toolkit/png.h"

#include <spng.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tk {

namespace {

// Far beyond any picture of the game at any scale; a header claiming more is damaged.
constexpr std::uint32_t kLargestSide = 16384;  // pixels

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// The library's calls return 0 on success, so callers pass any other result here with the name of
// the step.
[[noreturn]] void Fail(const char* step, int error) {
    throw std::runtime_error(std::string("built-in picture: ") + step + ": " +
                             spng_strerror(error));
}

// The context reads straight from file.data without copying it, so those bytes must stay in place
// until the context is freed.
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

spng_ihdr Header(spng_ctx* context) {
    spng_ihdr header{};
    if (const int e = spng_get_ihdr(context, &header)) Fail("header", e);
    return header;
}

// An indexed file of 1, 2 or 4 bits does not count: its samples share bytes, while
// DecodePngIndexed hands out one byte a pixel.
bool Paletted(const spng_ihdr& header) {
    return header.color_type == SPNG_COLOR_TYPE_INDEXED && header.bit_depth == 8;
}

}  // namespace

PngSize ReadPngSize(const PictureFile& file) {
    if (file.data == nullptr) throw std::runtime_error("built-in picture: no file");
    const Context context = Open(file);
    const spng_ihdr header = Header(context.get());
    // The alpha flag follows the colour type alone. Transparency given in a separate tRNS chunk
    // does not set it, and DecodeRows does not ask for that chunk to be applied either.
    return {static_cast<int>(header.width), static_cast<int>(header.height),
            header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA};
}

namespace {

// Decodes the file row by row into `format`, `bytes` a pixel.
template <class Row>
void DecodeRows(const PictureFile& file, int format, std::size_t bytes, const Row& row) {
    const Context context = Open(file);
    const spng_ihdr header = Header(context.get());
    // With the progressive flag and no buffer this only prepares the decoder; the pixels come from
    // the spng_decode_row calls below.
    if (const int e =
            spng_decode_image(context.get(), nullptr, 0, format, SPNG_DECODE_PROGRESSIVE)) {
        Fail("decoding", e);
    }
    // One row: a picture 100 pixels wide takes 300 bytes as RGB and 400 as RGBA.
    std::vector<std::uint8_t> pixels(header.width * bytes);
    for (std::uint32_t y = 0; y < header.height; ++y) {
        const int e = spng_decode_row(context.get(), pixels.data(), pixels.size());
        // The last row reports the end of the image.
        if (e != 0 && !(e == SPNG_EOI && y + 1 == header.height)) Fail("decoding", e);
        row(static_cast<int>(y), pixels.data());
    }
}

}  // namespace

void DecodePng(const PictureFile& file, const std::function<void(int y, const Rgb* row)>& row) {
    // The cast relies on Rgb being exactly three bytes, red, green, blue, as SPNG_FMT_RGB8 lays
    // them out. A further field or padding in Rgb would shift every pixel after the first.
    DecodeRows(file, SPNG_FMT_RGB8, sizeof(Rgb), [&](int y, const std::uint8_t* pixels) {
        row(y, reinterpret_cast<const Rgb*>(pixels));
    });
}

void DecodePngRgba(const PictureFile& file,
                   const std::function<void(int y, const std::uint8_t* row)>& row) {
    DecodeRows(file, SPNG_FMT_RGBA8, 4, row);
}

std::vector<Rgb> ReadPngPalette(const PictureFile& file) {
    if (file.data == nullptr) throw std::runtime_error("built-in picture: no file");
    const Context context = Open(file);
    // Tested before the palette is asked for, because a file without one would make spng_get_plte
    // fail instead of giving the empty result.
    if (!Paletted(Header(context.get()))) return {};
    spng_plte plte{};
    if (const int e = spng_get_plte(context.get(), &plte)) Fail("palette", e);
    std::vector<Rgb> palette;
    palette.reserve(plte.n_entries);
    for (std::uint32_t k = 0; k < plte.n_entries; ++k)
        palette.push_back({plte.entries[k].red, plte.entries[k].green, plte.entries[k].blue});
    return palette;
}

void DecodePngIndexed(const PictureFile& file,
                      const std::function<void(int y, const std::uint8_t* row)>& row) {
    const Context context = Open(file);
    const spng_ihdr header = Header(context.get());
    if (!Paletted(header)) throw std::runtime_error("built-in picture: not 8-bit paletted");
    spng_plte plte{};
    if (const int e = spng_get_plte(context.get(), &plte)) Fail("palette", e);
    // The file's own samples: one index a pixel at this depth.
    if (const int e =
            spng_decode_image(context.get(), nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE)) {
        Fail("decoding", e);
    }
    std::vector<std::uint8_t> indices(header.width);
    for (std::uint32_t y = 0; y < header.height; ++y) {
        const int e = spng_decode_row(context.get(), indices.data(), indices.size());
        if (e != 0 && !(e == SPNG_EOI && y + 1 == header.height)) Fail("decoding", e);
        // A short palette would leave such a pixel no colour: the file is damaged.
        if (plte.n_entries < 256) {
            // With 16 colours the valid indices are 0 to 15, so a highest index of 16 throws
            // before the row is handed on. With 256 colours no byte can be out of range.
            const std::uint8_t highest = *std::max_element(indices.begin(), indices.end());
            if (highest >= plte.n_entries) {
                throw std::runtime_error("built-in picture: row " + std::to_string(y) +
                                         " names colour " + std::to_string(highest) + " of " +
                                         std::to_string(plte.n_entries));
            }
        }
        row(static_cast<int>(y), indices.data());
    }
}

}  // namespace tk
