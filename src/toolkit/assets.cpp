#include "toolkit/assets.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

// The bounds of the built-in files' section, from the linker; none in a program without it.
extern "C" __attribute__((weak)) const unsigned char __start_plimbo_assets[];
extern "C" __attribute__((weak)) const unsigned char __stop_plimbo_assets[];

namespace tk {

void GiveBackAssetPages() {
    if (__start_plimbo_assets == nullptr || __stop_plimbo_assets == nullptr) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin =
        (reinterpret_cast<std::uintptr_t>(__start_plimbo_assets) + page - 1) / page * page;
    const auto end = reinterpret_cast<std::uintptr_t>(__stop_plimbo_assets) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace tk
