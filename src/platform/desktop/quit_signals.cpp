#include "platform/desktop/quit_signals.h"

#include <SDL.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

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

}  // namespace

QuitSignals::QuitSignals() {
    sem_init(&wake, 0, 0);
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
    watch_ = std::thread([this] { Watch(); });
}

QuitSignals::~QuitSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaction(signal, &action, nullptr);
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    ended_.notify_all();
    sem_post(&wake);
    watch_.join();
    sem_destroy(&wake);
}

bool QuitSignals::Requested() {
    return requested.load();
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
    if (!ended_.wait_for(lock, std::chrono::milliseconds(kGraceMilliseconds),
                         [this] { return ending_; })) {
        _exit(0);
    }
}

}  // namespace plimbo::platform
