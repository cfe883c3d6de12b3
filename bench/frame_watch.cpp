// Watches the X screen while a program starts and while keys are pressed in it, to the
// millisecond: the XDamage extension tells when anything is drawn, MIT-SHM reads the screen
// back so that only a real change of its pixels counts. Milliseconds are counted from the
// moment the watcher starts the program (fork), on the monotonic clock.
//
//   plimbo-frame-watch start [--watch MS] PROGRAM [ARG...]
//       prints "first F last L": the first change of the screen's pixels after the start,
//       and the last change within the first MS milliseconds (default 1000); then ends the
//       program.
//   plimbo-frame-watch keys [--keys NAME,...] [--count N] [--gap MS] PROGRAM [ARG...]
//       waits until the program's screen has settled, then N times (default 50) presses and
//       releases a key through XTest, taking the keys named (X keysym names, default
//       "F2,Return": the game's high-score table shown and put away) in turn, and prints
//       "key K" with the milliseconds from the press to the first change of the screen's
//       pixels; waits MS (default 150) of quiet between presses; then ends the program.
//
// A program that draws nothing prints "first none"; a key that changes nothing within a
// second prints "key none".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "plimbo-frame-watch: %s\n", why.c_str());
    std::exit(2);
}

// The screen as it was last read, and the damage that says when to read it again.
class ScreenWatch {
  public:
    ScreenWatch() {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) Fail("cannot open the display (is DISPLAY set?)");
        int error = 0;
        if (!XDamageQueryExtension(display_, &damageEvent_, &error)) {
            Fail("the X server has no DAMAGE extension");
        }
        if (!XShmQueryExtension(display_)) Fail("the X server has no MIT-SHM extension");
        root_ = DefaultRootWindow(display_);
        const int screen = DefaultScreen(display_);
        width_ = DisplayWidth(display_, screen);
        height_ = DisplayHeight(display_, screen);
        image_ =
            XShmCreateImage(display_, DefaultVisual(display_, screen),
                            static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap, nullptr,
                            &shm_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        if (image_ == nullptr) Fail("XShmCreateImage failed");
        bytes_ =
            static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height_);
        shm_.shmid = shmget(IPC_PRIVATE, bytes_, IPC_CREAT | 0600);
        if (shm_.shmid < 0) Fail("shmget failed");
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        if (!XShmAttach(display_, &shm_)) Fail("XShmAttach failed");
        XSync(display_, False);
        // Gone once both sides have let go of it, also if the watcher is killed.
        shmctl(shm_.shmid, IPC_RMID, nullptr);
        // Drawing anywhere on the screen damages the root window with its inferiors.
        damage_ = XDamageCreate(display_, root_, XDamageReportNonEmpty);
        Read();
        last_.assign(image_->data, image_->data + bytes_);
    }
    ~ScreenWatch() {
        XDamageDestroy(display_, damage_);
        XShmDetach(display_, &shm_);
        XSync(display_, False);
        shmdt(shm_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        XCloseDisplay(display_);
    }
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;

    Display* GetDisplay() const { return display_; }

    // Waits until `deadline` (monotonic ms) for the screen's pixels to change; returns the
    // time the damage that changed them arrived.
    std::optional<double> NextChange(double deadline) {
        for (;;) {
            const std::optional<double> damaged = NextDamage(deadline);
            if (!damaged) return std::nullopt;
            XDamageSubtract(display_, damage_, None, None);
            Read();
            if (std::memcmp(image_->data, last_.data(), bytes_) != 0) {
                std::memcpy(last_.data(), image_->data, bytes_);
                return damaged;
            }
        }
    }

    // Waits for the screen to stay unchanged for `quiet` ms, at most until `deadline`.
    bool Settle(double quiet, double deadline) {
        for (;;) {
            const double until = std::min(NowMs() + quiet, deadline);
            if (!NextChange(until)) return until < deadline;
        }
    }

  private:
    // The arrival of the next damage report, or nullopt at the deadline.
    std::optional<double> NextDamage(double deadline) {
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == damageEvent_ + XDamageNotify) {
                    const double at = NowMs();
                    // Later reports of the same drawing are read with it.
                    while (XCheckTypedEvent(display_, damageEvent_ + XDamageNotify, &event)) {
                    }
                    return at;
                }
            }
            const double left = deadline - NowMs();
            if (left <= 0) return std::nullopt;
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left) + 1);
        }
    }

    void Read() {
        if (!XShmGetImage(display_, root_, image_, 0, 0, AllPlanes)) Fail("XShmGetImage failed");
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    int width_ = 0;
    int height_ = 0;
    int damageEvent_ = 0;
    Damage damage_ = 0;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    std::size_t bytes_ = 0;
    std::vector<char> last_;
};

pid_t Start(char** argv) {
    const pid_t child = fork();
    if (child < 0) Fail("fork failed");
    if (child == 0) {
        // What the program prints is not the watcher's to report.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    return child;
}

void End(pid_t child) {
    kill(child, SIGTERM);
    for (int k = 0; k < 200; ++k) {
        if (waitpid(child, nullptr, WNOHANG) == child) return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Milliseconds to a tenth, or "none".
std::string Shown(std::optional<double> ms) {
    if (!ms) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", *ms);
    return text;
}

int WatchStart(double watchMs, char** program) {
    ScreenWatch screen;
    const double start = NowMs();
    const pid_t child = Start(program);
    std::optional<double> first;
    std::optional<double> last;
    while (const std::optional<double> change = screen.NextChange(start + watchMs)) {
        if (!first) first = *change - start;
        last = *change - start;
    }
    End(child);
    std::printf("first %s last %s\n", Shown(first).c_str(), Shown(last).c_str());
    return first ? 0 : 1;
}

int WatchKeys(const std::string& keyNames, int count, double gapMs, char** program) {
    ScreenWatch screen;
    Display* display = screen.GetDisplay();
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        Fail("the X server has no XTEST extension");
    }
    std::vector<KeyCode> codes;
    for (std::size_t from = 0; from <= keyNames.size();) {
        std::size_t to = keyNames.find(',', from);
        if (to == std::string::npos) to = keyNames.size();
        const std::string name = keyNames.substr(from, to - from);
        const KeySym sym = XStringToKeysym(name.c_str());
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(display, sym) : 0;
        if (code == 0) Fail("no key named \"" + name + "\"");
        codes.push_back(code);
        from = to + 1;
    }
    // Keys go to the window under the pointer, as on a server just started, also for a
    // program that does not take the focus itself after one that left it on its own window.
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    const pid_t child = Start(program);
    // Shown, and done with its start-up: half a second without a change, within 10 s.
    const double start = NowMs();
    if (!screen.NextChange(start + 10000) || !screen.Settle(500, start + 10000)) {
        End(child);
        Fail("the program's screen did not settle within 10 s");
    }
    int missed = 0;
    for (int k = 0; k < count; ++k) {
        const double pressed = NowMs();
        const KeyCode code = codes[static_cast<std::size_t>(k) % codes.size()];
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        const std::optional<double> change = screen.NextChange(pressed + 1000);
        std::printf("key %s\n",
                    Shown(change ? std::optional(*change - pressed) : std::nullopt).c_str());
        std::fflush(stdout);
        if (!change) ++missed;
        screen.Settle(gapMs, NowMs() + 5000);
    }
    End(child);
    return missed == 0 ? 0 : 1;
}

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: plimbo-frame-watch start [--watch MS] PROGRAM [ARG...]\n"
                 "       plimbo-frame-watch keys [--keys NAME,...] [--count N] [--gap MS] PROGRAM "
                 "[ARG...]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) Usage();
    const std::string mode = argv[1];
    double watchMs = 1000;
    double gapMs = 150;
    std::string keys = "F2,Return";
    int count = 50;
    int k = 2;
    for (; k + 1 < argc && std::strncmp(argv[k], "--", 2) == 0; k += 2) {
        const std::string option = argv[k];
        if (option == "--watch") {
            watchMs = std::atof(argv[k + 1]);
        } else if (option == "--gap") {
            gapMs = std::atof(argv[k + 1]);
        } else if (option == "--keys") {
            keys = argv[k + 1];
        } else if (option == "--count") {
            count = std::atoi(argv[k + 1]);
        } else {
            Usage();
        }
    }
    if (k >= argc) Usage();
    if (mode == "start") return WatchStart(watchMs, argv + k);
    if (mode == "keys") return WatchKeys(keys, count, gapMs, argv + k);
    Usage();
}
