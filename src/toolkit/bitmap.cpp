#include "toolkit/bitmap.h"

namespace tk {

Image SolidImage(int width, int height, Rgb fill) {
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->pixels.assign(static_cast<std::size_t>(width * height), fill);
    return bitmap;
}

}  // namespace tk
