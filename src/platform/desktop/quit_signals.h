// SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl-C, a closed terminal) end the game as
// closing its window does, whatever it is doing: a game under way is dropped, a message box
// too, and the program ends with status 0. The signals are kept as Unix programs keep them: one
// the game was started with ignored (`nohup`, a script's `&`) stays ignored, a closed standard
// error (SIGPIPE) never ends the game, and a child that a library forks gets the system's
// actions back.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "scores/file_layer.h"

namespace plimbo::platform {

class QuitSignals {
  public:
    // Takes the three signals, before SDL starts (SDL then leaves them alone). A signal asks
    // the event loop to end (an SDL_QUIT event); should the program still run `kGrace` later
    // (its display no longer answers, say), it ends there and then, with status 0. A save
    // of the high-score table under way is waited for first, up to `kSaveWait` more: its
    // table goes whole onto the disk, or, given up, is not renamed into place.
    QuitSignals();
    // The program is ending by itself: a signal from here on is ignored, as the ending is
    // what it would ask for, and the status is the program's own.
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // A signal has come.
    static bool Requested();

    static constexpr int kGraceMilliseconds = 750;
    static constexpr int kSaveWaitMilliseconds = 5000;

    // A save is under way from BeginSave to EndSave. `abandon`, should the save be given up,
    // is called on the watchdog's thread before the program ends, to take away what the save
    // has left.
    void BeginSave(std::function<void()> abandon);
    void EndSave();
    // The save was given up: what it made is not to be put in place.
    bool SaveAbandoned() const { return abandoned_.load(); }

  private:
    void Watch();

    std::mutex mutex_;
    std::condition_variable changed_;  // ending_ or saving_
    bool ending_ = false;
    bool saving_ = false;
    std::function<void()> abandon_;
    std::atomic<bool> abandoned_{false};
    std::thread watch_;  // last: it starts once the rest is made
};

// The high-score table's files, with its saves told to the signals' watchdog: a save is under
// way from the new file's creation until it is renamed into place (and the folder synced), or
// until a step of it fails.
class WatchedFiles final : public TFileLayer {
  public:
    WatchedFiles(TFileLayer& files, QuitSignals& signals) : files_(files), signals_(signals) {}

    int OpenForReading(std::string_view name) override { return files_.OpenForReading(name); }
    int Read(std::span<char> buffer, std::size_t& count) override {
        return files_.Read(buffer, count);
    }
    int Remove(std::string_view name) override { return files_.Remove(name); }
    int CreateNew(std::string_view name) override;
    int Write(std::string_view bytes) override { return Step(files_.Write(bytes)); }
    int Flush() override { return Step(files_.Flush()); }
    int Close() override { return Step(files_.Close()); }
    int Rename(std::string_view from, std::string_view to) override;
    int SyncFolder() override;

  private:
    // A failed step ends the save.
    int Step(int error);

    TFileLayer& files_;
    QuitSignals& signals_;
};

}  // namespace plimbo::platform
