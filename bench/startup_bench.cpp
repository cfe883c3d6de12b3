// Starts the game as `plimbo` does, prints the milliseconds from the process's start to its
// first frame on the screen, and ends. Run it in a folder that holds dat/plimbo.sdl.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/game_loop.h"

namespace {

// Milliseconds since the system booted (the clock of /proc's process start times).
double BootClockMs() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// When this process started, from /proc/self/stat (field 22, in clock ticks since boot).
double ProcessStartMs() {
    std::ifstream file("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: the fields after it follow its closing parenthesis.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int k = 3; k < 22; ++k)
        rest >> field;
    unsigned long long ticks = 0;
    rest >> ticks;
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main() {
    const double mainMs = BootClockMs();
    double firstFrameMs = 0;
    plimbo::platform::RunOptions options;
    options.stopAfterFirstFrame = true;
    options.onFirstFrame = [&] { firstFrameMs = BootClockMs(); };
    const int status = plimbo::platform::RunGame(options);
    if (firstFrameMs == 0) {
        std::fprintf(stderr, "no frame was drawn\n");
        return 1;
    }
    const double startMs = ProcessStartMs();
    std::printf(
        "first frame: %.1f ms after the process started (clock ticks of %.0f ms), "
        "%.1f ms after main\n",
        firstFrameMs - startMs, 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)),
        firstFrameMs - mainMs);
    return status;
}
