/*
 * Turns a requested font into glyph bitmaps. ChooseFace picks a font file and the styles to be
 * made artificially, FontBook::Open maps that file and keeps one Face for each file, style and
 * size, and the Face renders glyphs on demand and caches them. FreeType reads straight from the
 * mapped bytes, so a mapping has to outlive the faces made from it. Failures are remembered as
 * well as successes, and callers see them as null pointers. Advances and kerning are in 64ths of a
 * pixel.
 */
#include "text/faces.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace plimbo::text {

namespace {

// The slant of an italic made from upright outlines: 12 degrees, as x += 0.212
// y (16.16).
constexpr FT_Fixed kSlant = 0x0366A;

FaceChoice File(const FontFile& file, int style = kStyleNormal) {
    return {&file, style};
}

}  // namespace

// The style in the result holds only what the file lacks and Face must add. Bold italic "Comic
// Sans MS" gives the bold Comic Neue file with kStyleItalic alone; adding kStyleBold there would
// thicken it twice. Names are matched with case, and "Courier" as a prefix, so "Courier New"
// matches too.
FaceChoice ChooseFace(const tk::Font& font) {
    namespace f = fonts;
    const std::string_view face = font.face;
    const int addItalic = font.italic ? kStyleItalic : kStyleNormal;
    const int addBold = font.bold ? kStyleBold : kStyleNormal;
    if (face.starts_with("Courier")) {
        // Metric-compatible with Courier New: the high-score rows keep their
        // designed width.
        return File(f::kLiberationMonoRegular, addBold | addItalic);
    }
    if (face == "Brush Script") {
        // A script face slants already.
        return File(f::kKaushanScriptRegular, addBold);
    }
    if (face == "Comic Sans MS") {
        if (font.bold) return File(f::kComicNeueBold, addItalic);
        return File(f::kComicNeueRegular, addItalic);
    }
    // "MS Sans Serif" and any other face.
    if (font.bold && font.italic) return File(f::kLiberationSansBoldItalic);
    if (font.bold) return File(f::kLiberationSansBold);
    return File(f::kLiberationSansRegular, addItalic);
}

// Takes over the FT_Face, which the destructor releases. At 72 dpi a point is a pixel, so `size`
// is in 64ths of a pixel: 832 makes an em 13 pixels high.
Face::Face(FT_Face face, int style, long size) : face_(face), style_(style) {
    // The em `size` high: a Windows-style font's height without its internal
    // leading.
    FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(size), 72, 72);
    const FT_Fixed scale = face_->size->metrics.y_scale;
    ascent_ = CeilPixels(FT_MulFix(face_->ascender, scale));
    // The descender is negative below the baseline, so subtracting it adds the depth.
    height_ = CeilPixels(FT_MulFix(face_->ascender - face_->descender, scale));
    FT_ULong length = 0;
    // The first call, with no buffer and a length of 0, only asks for the table's size; the second
    // fills the buffer. If either fails, pairs_ stays as constructed.
    if (FT_Load_Sfnt_Table(face_, TTAG_GPOS, 0, nullptr, &length) == 0 && length > 0) {
        std::vector<std::uint8_t> gpos(length);
        if (FT_Load_Sfnt_Table(face_, TTAG_GPOS, 0, gpos.data(), &length) == 0) {
            pairs_ = PairKerning(std::move(gpos));
        }
    }
}

Face::~Face() {
    FT_Done_Face(face_);
}

// Null for a glyph that cannot be loaded or rendered. The null is cached too, so a bad glyph is
// tried once, and callers must check for it.
const Face::Glyph* Face::Get(FT_UInt index) {
    if (auto it = glyphs_.find(index); it != glyphs_.end()) return it->second.get();
    std::unique_ptr<Glyph> made;
    // Light hinting, as desktops use: glyphs keep their designed widths, so a row
    // of the fixed-pitch list is as wide as the face's metrics say.
    if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_LIGHT) == 0) {
        // The slot belongs to the FT_Face and the next load overwrites it, so whatever is kept
        // must be copied out.
        FT_GlyphSlot slot = face_->glyph;
        // The designed advance, unrounded: each glyph starts at its pen position's
        // pixel, so a line is as long as its characters' widths add up to.
        FT_Pos advance = (slot->linearHoriAdvance + 512) >> 10;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (style_ & kStyleBold) {
                // A tenth of the em wider, all of it in the stems.
                const FT_Pos strength = (face_->size->metrics.y_ppem / 10) * 64;
                FT_Outline_EmboldenXY(&slot->outline, strength, 0);
            }
            if (style_ & kStyleItalic) {
                // Heights stay as they are: a point 10 pixels above the baseline moves about 2.1
                // pixels right, one below it moves left.
                FT_Matrix shear{0x10000, kSlant, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bitmap = slot->bitmap;
            made = std::make_unique<Glyph>();
            made->left = slot->bitmap_left;
            made->top = slot->bitmap_top;
            made->width = static_cast<int>(bitmap.width);
            made->rows = static_cast<int>(bitmap.rows);
            // Taken before any emboldening, so artificial bold does not lengthen a line. The shift
            // by 10 turns 16.16 into 26.6, rounded: 7.5 pixels is 491520, which becomes 480.
            made->advance = advance;
            made->coverage.resize(static_cast<std::size_t>(bitmap.width) * bitmap.rows);
            // Row by row, because the bitmap's pitch may differ from its width, while coverage is
            // packed without gaps.
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                std::memcpy(made->coverage.data() + static_cast<std::size_t>(y) * bitmap.width,
                            bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch,
                            bitmap.width);
            }
        }
    }
    return glyphs_.emplace(index, std::move(made)).first->second.get();
}

// Glyph 0 stands for a missing character and is never kerned. Where pairs_ has content it alone
// decides, and FreeType's own kerning is not asked.
FT_Pos Face::Kerning(FT_UInt left, FT_UInt right) const {
    if (left == 0 || right == 0) return 0;
    if (!pairs_.Empty())
        return FT_MulFix(pairs_.Between(left, right), face_->size->metrics.x_scale);
    FT_Vector delta{0, 0};
    if (!FT_HAS_KERNING(face_) ||
        FT_Get_Kerning(face_, left, right, FT_KERNING_UNFITTED, &delta) != 0) {
        return 0;
    }
    return delta.x;
}

FontBook::FontBook() {
    if (const FT_Error e = FT_Init_FreeType(&library_)) {
        library_ = nullptr;
        std::fprintf(stderr, "Plimbo: no text: FreeType error %d\n", e);
    }
}

FontBook::~FontBook() {
    open_.clear();  // the faces before their library and their files
    if (library_ != nullptr) FT_Done_FreeType(library_);
    for (const auto& [file, mapping] : files_) {
        if (mapping.bytes != nullptr) {
            munmap(const_cast<FT_Byte*>(mapping.bytes), mapping.size);
        }
    }
}

// The addresses stay valid: a page touched later is read from its file again, so open faces go on
// working.
void FontBook::GiveBackPages() {
    for (const auto& [file, mapping] : files_) {
        if (mapping.bytes != nullptr) {
            madvise(const_cast<FT_Byte*>(mapping.bytes), mapping.size, MADV_DONTNEED);
        }
    }
}

// Keyed by the FontFile's address, so that object must outlive the book. A failed mapping is
// stored with null bytes, which keeps its message from being repeated.
const FontBook::Mapping& FontBook::Map(const FontFile& file) {
    if (auto it = files_.find(&file); it != files_.end()) return it->second;
    Mapping mapping;
    std::string failure;
    // Never waiting on a named pipe or a device in the font's place.
    const int fd = open(file.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (fd < 0) {
        failure = errno == ENOENT ? "" : std::strerror(errno);
    } else if (fstat(fd, &status) != 0) {
        failure = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        failure = "not a regular file";
    } else if (status.st_size == 0) {
        // Caught here because mmap refuses a length of zero.
        failure = "empty";
    } else {
        void* bytes =
            mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (bytes == MAP_FAILED) {
            failure = std::strerror(errno);
        } else {
            mapping = {static_cast<const FT_Byte*>(bytes),
                       static_cast<std::size_t>(status.st_size)};
        }
    }
    // The mapping holds the file by itself, so the descriptor can go.
    if (fd >= 0) close(fd);
    if (mapping.bytes == nullptr) {
        if (failure.empty()) {
            std::fprintf(stderr,
                         "Plimbo: the font %s is missing: install the Debian package %s; its "
                         "texts are not drawn\n",
                         file.path, file.package);
        } else {
            std::fprintf(stderr,
                         "Plimbo: the font %s cannot be read (%s): reinstall the "
                         "Debian package "
                         "%s; its texts are not drawn\n",
                         file.path, failure.c_str(), file.package);
        }
    }
    return files_.emplace(&file, mapping).first->second;
}

// The book owns the Face it returns. A failure counts against the file, whatever the style or
// size, so a broken font is reported once.
Face* FontBook::Open(const FaceChoice& choice, long size) {
    if (library_ == nullptr || choice.file == nullptr) return nullptr;
    const auto key = std::make_tuple(choice.file, choice.style, size);
    if (auto it = open_.find(key); it != open_.end()) return it->second.get();
    if (failed_.contains(choice.file)) return nullptr;
    const Mapping& file = Map(*choice.file);
    if (file.bytes == nullptr) {
        failed_.insert(choice.file);
        return nullptr;
    }
    FT_Face face = nullptr;
    if (const FT_Error e =
            FT_New_Memory_Face(library_, file.bytes, static_cast<FT_Long>(file.size), 0, &face)) {
        failed_.insert(choice.file);
        std::fprintf(stderr,
                     "Plimbo: the font %s cannot be read (FreeType error %d): reinstall the "
                     "Debian package %s; its texts are not drawn\n",
                     choice.file->path, e, choice.file->package);
        return nullptr;
    }
    return open_.emplace(key, std::make_unique<Face>(face, choice.style, size)).first->second.get();
}

}  // namespace plimbo::text
