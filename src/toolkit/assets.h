// The bytes of the files built into the program (the pictures' PNG files, the fonts) lie
// together in a section of their own, `plimbo_assets`, whose bounds the linker gives as
// __start_plimbo_assets and __stop_plimbo_assets: the platform tells the system that the
// memory there may be read again from the program file (see GiveBackAssetPages).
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

}  // namespace tk
