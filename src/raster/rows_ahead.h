// A large rendering decoded on a thread of its own ("plimbo-rows") while the caller reduces
// the rows already decoded.
#pragma once

#include <cstdint>
#include <functional>

namespace plimbo::raster {

// `feed` (which decodes a rendering, giving its rows of `width` pixels in turn) runs on a
// thread of its own, and `take` gets each row on this one, in order. An error of the decoding
// is thrown here, once the rows before it are taken.
void RowsAhead(
    int width,
    const std::function<void(const std::function<void(int, const std::uint32_t*)>&)>& feed,
    const std::function<void(const std::uint32_t*)>& take);

}  // namespace plimbo::raster
