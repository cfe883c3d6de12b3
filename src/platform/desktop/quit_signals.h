// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl-C, a closed terminal) end the game as
// closing its window does, whatever it is doing: a game under way is dropped, a message box
// too, and the program ends with status 0.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace plimbo::platform {

class QuitSignals {
  public:
    // Takes the three signals, before SDL starts (SDL then leaves them alone). A signal asks
    // the event loop to end (an SDL_QUIT event); should the program still run `kGrace` later
    // (its display no longer answers, say), it ends there and then, with status 0. A save
    // of the high-score table is never half-made either way: it is renamed into place whole.
    QuitSignals();
    // The program is ending by itself: the signals are the system's again.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // A signal has come.
    static bool Requested();

    static constexpr int kGraceMilliseconds = 750;

  private:
    void Watch();

    std::mutex mutex_;
    std::condition_variable ended_;
    bool ending_ = false;
    std::thread watch_;  // last: it starts once the rest is made
};

}  // namespace plimbo::platform
