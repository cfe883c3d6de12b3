// The bytes of the files built into the program (the pictures' PNG files) lie
// together in a section of their own, `plimbo_assets`, whose bounds the linker gives as
// __start_plimbo_assets and __stop_plimbo_assets, so that the system can be told that the
// memory there may be read again from the program file (GiveBackAssetPages).
#pragma once

#include <cstddef>

#define PLIMBO_ASSETS __attribute__((section("plimbo_assets")))

namespace tk {

// A PNG file built into the program. Kept apart from the pictures themselves (bitmap.h), so
// that the generated sources that hold the files build quickly.
struct PictureFile {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The built-in pictures are read from the program file as they are needed, and the system
// keeps in memory what was read and its neighbours (the PNG headers of every picture, their
// decoded files). Most is read once at start-up: this gives it back,
// and what is needed again is read again from the file, still in the system's cache. Any
// time; nothing when the program holds no such files.
void GiveBackAssetPages();

}  // namespace tk
