// A slow disk for the window tests, preloaded into the game (LD_PRELOAD): bringing a regular
// file onto the disk (fsync) takes PLIMBO_SLOW_FSYNC_MS milliseconds (default 3000) longer.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

extern "C" int fsync(int fd) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const char* set = std::getenv("PLIMBO_SLOW_FSYNC_MS");
        const long milliseconds = set != nullptr ? std::atol(set) : 3000;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    return static_cast<int>(syscall(SYS_fsync, fd));
}
