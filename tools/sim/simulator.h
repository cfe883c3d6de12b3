// plimbo-sim: runs the real main window with a virtual clock, scripted draws, recorded cues
// and no screen, and writes what happens as a trace.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "rules/random.h"
#include "scores/file_layer.h"
#include "sim/script.h"
#include "sound/audio.h"
#include "ui/main_form.h"

namespace plimbo::sim {

class Simulator {
  public:
    // The game's files ("dat/plimbo.sdl", "highscr.qwe") are those of the working folder.
    Simulator(const Script& script, std::ostream& trace,
              std::string soundLibrary = kSoundLibraryPath);
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Every command in order, with the start-up before the first that needs the window.
    void Run();
    bool Closed() const { return closed_; }

  private:
    void Execute(const Command& command);
    void StartUp();
    std::uint64_t Now() const;
    void Event(std::string_view line);
    // Shows the queued message boxes, each dismissed at once, and notes a closed window.
    void AfterStep();
    void RunTick(tk::Timer& timer, const std::function<void()>& handler);

    const Script& script_;
    std::ostream& trace_;
    std::string soundLibrary_;
    TTapeRandom random_;
    TRecordingAudio audio_;
    TPosixFileLayer files_;
    std::unique_ptr<TMainForm> form_;
    bool closed_ = false;
};

// Checks the script whole, then runs it: the trace goes to `trace`, a script error to
// `errors`. Returns the exit status: 0 when it ran, 2 for a script error.
int RunScript(std::string_view bytes, std::ostream& trace, std::ostream& errors);

}  // namespace plimbo::sim
