// plimbo-embed: builds pictures into the program as C++ sources holding their bytes.
//
//   plimbo-embed picture NAME OUT.cpp ONE.png [TWO.png THREE.png]
//                        [--see-through RRGGBB | --coverage RRGGBB]
//
// A picture is one that rsvg-convert rendered from art/ at 1x, 2x and 3x, held as compact PNG
// files. A paletted file (the build quantises the large pictures with pngquant) stays
// paletted, with its palette as it is.
// The source defines `const plimbo::artwork::TRendering NAME` (declared in ui/artwork.h).
// Pictures must be opaque, since the game draws see-through parts by a key colour: with
// --see-through, pixels less than half covered take that colour and the others lose their
// alpha; without it a see-through pixel is an error that names the file and the pixel. With
// --coverage (the tiles, rendered without their see-through background) the alpha stays, so
// that their edges can be drawn partly covering what lies below, and pixels the picture does
// not touch at all take the colour, which is then the picture's see-through colour.
// The files are written again unfiltered and with zlib's fastest level: libspng decodes them
// three times as fast as the Paeth-filtered ones rsvg-convert writes (5 ms instead of 13 ms
// for the 1024 x 768 menu here), which keeps the game's start-up short; they are about twice
// as large.
#include <spng.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

struct Rgb {
    unsigned char r, g, b;
};

// What becomes of see-through pixels.
enum class SeeThrough { Refused, Keyed, Covered };

struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<unsigned char> rgb;  // 3 bytes a pixel, row by row (4 with the coverage)
    bool covered = false;            // `rgb` holds RGBA
    // A paletted picture: its palette, and one index a pixel row by row in place of `rgb`.
    std::optional<spng_plte> palette;
    std::vector<unsigned char> indices;
};

// The pixels' colours as indices into the file's own palette, whatever its bit depth.
std::vector<unsigned char> Indices(const Picture& picture, const spng_plte& palette) {
    std::map<std::uint32_t, unsigned char> index;
    for (std::uint32_t k = palette.n_entries; k-- > 0;) {  // the first of twins wins
        const spng_plte_entry& e = palette.entries[k];
        index[(std::uint32_t{e.red} << 16) | (std::uint32_t{e.green} << 8) | e.blue] =
            static_cast<unsigned char>(k);
    }
    std::vector<unsigned char> indices;
    indices.reserve(picture.rgb.size() / 3);
    for (std::size_t k = 0; k < picture.rgb.size(); k += 3) {
        const std::uint32_t colour = (std::uint32_t{picture.rgb[k]} << 16) |
                                     (std::uint32_t{picture.rgb[k + 1]} << 8) | picture.rgb[k + 2];
        indices.push_back(index.at(colour));
    }
    return indices;
}

void Check(int error, const std::string& what) {
    if (error != 0) throw std::runtime_error(what + ": " + spng_strerror(error));
}

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(path + ": cannot be read");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Picture Read(const std::string& path, SeeThrough mode, Rgb key) {
    const std::vector<unsigned char> bytes = ReadFile(path);
    Context context(spng_ctx_new(0), &spng_ctx_free);
    Check(spng_set_png_buffer(context.get(), bytes.data(), bytes.size()), path);
    spng_ihdr header{};
    Check(spng_get_ihdr(context.get(), &header), path);
    std::size_t size = 0;
    Check(spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size), path);
    std::vector<unsigned char> rgba(size);
    Check(spng_decode_image(context.get(), rgba.data(), rgba.size(), SPNG_FMT_RGBA8,
                            SPNG_DECODE_TRNS),
          path);

    Picture picture;
    picture.width = header.width;
    picture.height = header.height;
    picture.covered = mode == SeeThrough::Covered;
    if (picture.covered) {
        for (std::size_t k = 0; k < size; k += 4) {
            if (rgba[k + 3] != 0) continue;
            rgba[k] = key.r;
            rgba[k + 1] = key.g;
            rgba[k + 2] = key.b;
        }
        picture.rgb = std::move(rgba);
        if (header.color_type == SPNG_COLOR_TYPE_INDEXED) {
            throw std::runtime_error(path + ": a picture with its coverage stays in true colour");
        }
        return picture;
    }
    picture.rgb.reserve(size / 4 * 3);
    for (std::size_t k = 0; k < size; k += 4) {
        const unsigned char alpha = rgba[k + 3];
        if (alpha < 255 && mode == SeeThrough::Refused) {
            const std::size_t pixel = k / 4;
            throw std::runtime_error(path + ": pixel (" + std::to_string(pixel % header.width) +
                                     ", " + std::to_string(pixel / header.width) +
                                     ") is see-through: give the artwork an opaque background");
        }
        if (alpha < 128) {
            picture.rgb.insert(picture.rgb.end(), {key.r, key.g, key.b});
        } else {
            picture.rgb.insert(picture.rgb.end(), {rgba[k], rgba[k + 1], rgba[k + 2]});
        }
    }
    if (header.color_type == SPNG_COLOR_TYPE_INDEXED) {
        if (mode != SeeThrough::Refused) {
            throw std::runtime_error(path + ": a see-through picture stays in true colour");
        }
        spng_plte palette{};
        Check(spng_get_plte(context.get(), &palette), path);
        picture.indices = Indices(picture, palette);
        picture.palette = palette;
        picture.rgb.clear();
    }
    return picture;
}

std::vector<unsigned char> Encode(const Picture& picture, const std::string& path) {
    Context context(spng_ctx_new(SPNG_CTX_ENCODER), &spng_ctx_free);
    Check(spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1), path);
    Check(spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE), path);
    Check(spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, 1), path);
    spng_ihdr header{};
    header.width = picture.width;
    header.height = picture.height;
    header.bit_depth = 8;
    header.color_type = picture.palette   ? SPNG_COLOR_TYPE_INDEXED
                        : picture.covered ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA
                                          : SPNG_COLOR_TYPE_TRUECOLOR;
    Check(spng_set_ihdr(context.get(), &header), path);
    spng_plte palette = picture.palette.value_or(spng_plte{});
    if (picture.palette) Check(spng_set_plte(context.get(), &palette), path);
    const std::vector<unsigned char>& samples = picture.palette ? picture.indices : picture.rgb;
    Check(spng_encode_image(context.get(), samples.data(), samples.size(), SPNG_FMT_PNG,
                            SPNG_ENCODE_FINALIZE),
          path);
    std::size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(context.get(), &length, &error);
    Check(error, path);
    const auto* begin = static_cast<const unsigned char*>(buffer);
    std::vector<unsigned char> png(begin, begin + length);
    std::free(buffer);
    return png;
}

// One string literal in octal escapes: the compiler reads it several times faster than a
// list of numbers (0.7 s instead of 2.6 s for the menu at both sizes). The array takes the
// literal's closing zero too, which the size leaves out.
void WriteArray(std::FILE* out, const char* name, const std::vector<unsigned char>& bytes) {
    // With the game's other built-in files, in a section of their own (see PLIMBO_ASSETS).
    std::fprintf(out, "const unsigned char %s[] PLIMBO_ASSETS =", name);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        if (k % 32 == 0) std::fprintf(out, "%s\n    \"", k == 0 ? "" : "\"");
        std::fprintf(out, "\\%03o", bytes[k]);
    }
    std::fprintf(out, "\";\n");
}

// Writes a source through a file beside it, which then takes its place: a build stopped
// half-way leaves no half-written source that looks finished.
void WriteSource(const std::string& output, const std::function<void(std::FILE*)>& write) {
    const std::string temporary = output + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) throw std::runtime_error(temporary + ": cannot be written");
    write(out);
    const bool written = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), output.c_str()) != 0) {
        throw std::runtime_error(output + ": cannot be written");
    }
}

int EmbedPicture(std::vector<std::string> args) {
    SeeThrough mode = SeeThrough::Refused;
    Rgb key{0, 0, 0};
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (args[k] != "--see-through" && args[k] != "--coverage") continue;
        if (k + 1 >= args.size() || args[k + 1].size() != 6) {
            throw std::runtime_error(args[k] + " needs a colour as RRGGBB");
        }
        mode = args[k] == "--coverage" ? SeeThrough::Covered : SeeThrough::Keyed;
        const unsigned long colour = std::stoul(args[k + 1], nullptr, 16);
        key = Rgb{static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                  static_cast<unsigned char>(colour)};
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(k),
                   args.begin() + static_cast<std::ptrdiff_t>(k) + 2);
        break;
    }
    if (args.size() != 3 && args.size() != 5) {
        std::fprintf(stderr,
                     "usage: plimbo-embed picture NAME OUT.cpp ONE.png [TWO.png THREE.png] "
                     "[--see-through RRGGBB | --coverage RRGGBB]\n");
        return 2;
    }
    const std::string& name = args[0];
    const std::string& output = args[1];
    std::vector<Picture> pictures;
    for (std::size_t k = 2; k < args.size(); ++k)
        pictures.push_back(Read(args[k], mode, key));
    for (std::uint32_t k = 1; k < pictures.size(); ++k) {
        if (pictures[k].width != (k + 1) * pictures[0].width ||
            pictures[k].height != (k + 1) * pictures[0].height) {
            throw std::runtime_error(args[k + 2] + ": not " + std::to_string(k + 1) +
                                     " times the size of " + args[2]);
        }
    }
    std::vector<std::vector<unsigned char>> files;
    for (std::size_t k = 0; k < pictures.size(); ++k)
        files.push_back(Encode(pictures[k], args[k + 2]));

    WriteSource(output, [&](std::FILE* out) {
        std::fprintf(out,
                     "// Generated at build time by plimbo-embed from art/; do not edit.\n"
                     "#include \"ui/artwork.h\"\n\nnamespace plimbo::artwork {\n\nnamespace {\n\n");
        const char* const names[] = {"kAtOne", "kAtTwo", "kAtThree"};
        for (std::size_t k = 0; k < files.size(); ++k)
            WriteArray(out, names[k], files[k]);
        std::fprintf(out, "\n}  // namespace\n\nconst TRendering %s{", name.c_str());
        for (std::size_t k = 0; k < 3; ++k) {
            if (k > 0) std::fprintf(out, ", ");
            if (k < files.size()) {
                std::fprintf(out, "{%s, sizeof %s - 1}", names[k], names[k]);
            } else {
                std::fprintf(out, "{}");
            }
        }
        std::fprintf(out, "};\n\n");
        std::fprintf(out, "}  // namespace plimbo::artwork\n");
    });
    return 0;
}

int Run(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string form = args.empty() ? "" : args.front();
    if (!args.empty()) args.erase(args.begin());
    if (form == "picture") return EmbedPicture(std::move(args));
    std::fprintf(stderr,
                 "usage: plimbo-embed picture NAME OUT.cpp ONE.png [TWO.png THREE.png] "
                 "[--see-through RRGGBB | --coverage RRGGBB]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plimbo-embed: %s\n", error.what());
        return 1;
    }
}
