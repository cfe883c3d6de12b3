#include "platform/desktop/quit_signals.h"

#include <SDL.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace plimbo::platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What the signal handler may touch: it runs on whichever thread the signal lands on, and
// only async-signal-safe calls are allowed there (an atomic flag, sem_post).
std::atomic<bool> requested{false};
sem_t wake;

void OnSignal(int) {
    if (!requested.exchange(true)) sem_post(&wake);
}

// The signals whose actions the game set, for a forked child to set back (sigaction is
// async-signal-safe, as a child of a threaded program needs until it execs).
std::atomic<bool> taken[std::size(kSignals)];
std::atomic<bool> pipeTaken{false};

void ChildDefaults() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (std::size_t k = 0; k < std::size(kSignals); ++k) {
        if (taken[k].load()) sigaction(kSignals[k], &action, nullptr);
    }
    if (pipeTaken.load()) sigaction(SIGPIPE, &action, nullptr);
}

bool Ignored(int signal) {
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

}  // namespace

QuitSignals::QuitSignals() {
    sem_init(&wake, 0, 0);
    // Registered once for the process: a child a library forks (D-Bus's autolaunch) has no
    // watchdog, and with the game's handler a SIGTERM would never end it.
    static const bool registered = pthread_atfork(nullptr, nullptr, ChildDefaults) == 0;
    (void)registered;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t k = 0; k < std::size(kSignals); ++k) {
        // Ignored at the start (`nohup`, a background job of a script): the starter meant it.
        if (Ignored(kSignals[k])) continue;
        sigaction(kSignals[k], &action, nullptr);
        taken[k].store(true);
    }
    // A message to a standard error that was closed (a pipe whose reader has gone) fails
    // with EPIPE instead of ending the game.
    if (!Ignored(SIGPIPE)) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGPIPE, &ignore, nullptr);
        pipeTaken.store(true);
    }
    watch_ = std::thread([this] { Watch(); });
}

QuitSignals::~QuitSignals() {
    // Ignored rather than the system's again: a SIGTERM while the game ends by itself would
    // otherwise end it with that signal's status instead of its own.
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    for (std::size_t k = 0; k < std::size(kSignals); ++k) {
        if (taken[k].load()) sigaction(kSignals[k], &action, nullptr);
    }
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    sem_post(&wake);
    watch_.join();
    sem_destroy(&wake);
}

bool QuitSignals::Requested() {
    return requested.load();
}

void QuitSignals::BeginSave(std::function<void()> abandon) {
    std::lock_guard lock(mutex_);
    saving_ = true;
    abandon_ = std::move(abandon);
}

void QuitSignals::EndSave() {
    {
        std::lock_guard lock(mutex_);
        if (!saving_) return;
        saving_ = false;
        abandon_ = nullptr;
    }
    changed_.notify_all();
}

void QuitSignals::Watch() {
    pthread_setname_np(pthread_self(), "plimbo-signals");
    while (sem_wait(&wake) != 0 && errno == EINTR) {
    }
    if (!requested.load()) return;  // woken by the end of the program
    // SDL_PushEvent may be called from any thread, and it wakes an event loop that waits.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    std::unique_lock lock(mutex_);
    if (changed_.wait_for(lock, std::chrono::milliseconds(kGraceMilliseconds),
                          [this] { return ending_; })) {
        return;
    }
    // A slow disk: the new table is kept if it reaches the disk in time.
    if (changed_.wait_for(lock, std::chrono::milliseconds(kSaveWaitMilliseconds),
                          [this] { return ending_ || !saving_; })) {
        if (ending_) return;
        _exit(0);
    }
    abandoned_.store(true);
    if (abandon_) abandon_();
    _exit(0);
}

int WatchedFiles::CreateNew(std::string_view name) {
    signals_.BeginSave([this, file = std::string(name)] { files_.Remove(file); });
    return Step(files_.CreateNew(name));
}

int WatchedFiles::Step(int error) {
    if (error != 0) signals_.EndSave();
    return error;
}

int WatchedFiles::Rename(std::string_view from, std::string_view to) {
    if (signals_.SaveAbandoned()) return Step(ECANCELED);
    return Step(files_.Rename(from, to));
}

int WatchedFiles::SyncFolder() {
    const int error = files_.SyncFolder();
    signals_.EndSave();
    return error;
}

}  // namespace plimbo::platform
