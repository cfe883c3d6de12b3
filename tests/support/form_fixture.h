// A main window with scripted draws, recorded cues and files in memory, started up as the
// game starts it: created, activated, maximised to the screen.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/random.h"
#include "sound/audio.h"
#include "support/memory_file_layer.h"
#include "ui/main_form.h"

namespace plimbo::testing {

struct Draw {
    int n;
    int result;
    friend bool operator==(const Draw&, const Draw&) = default;
};

class FormFixture {
  public:
    // `highScoreFile`: the contents of "highscr.qwe" when the window is made, if any.
    explicit FormFixture(int screenWidth = 1024, int screenHeight = 768,
                         std::optional<std::string> highScoreFile = std::nullopt)
        : files(FilesWith(std::move(highScoreFile))) {
        random.onDraw = [this](int n, int result) { draws.push_back({n, result}); };
        audio.onCue = [this](std::string_view op, int sound) {
            cues.push_back(std::string(op) + " " + std::to_string(sound));
        };
        form.window.SetScreenSize(screenWidth, screenHeight);
    }

    // Activation, which maximises the window to the screen.
    void StartUp() {
        form.window.Activate();
        form.window.TakeMaximiseRequest();
    }

    void Wait(std::uint64_t milliseconds) {
        auto& timers = form.window.GetTimers();
        timers.RunUntil(timers.Now() + milliseconds);
    }

    // Forgets the draws and cues recorded so far.
    void ClearRecords() {
        draws.clear();
        cues.clear();
    }

    static TMemoryFileLayer FilesWith(std::optional<std::string> highScoreFile) {
        TMemoryFileLayer files;
        if (highScoreFile) files.Files["highscr.qwe"] = std::move(*highScoreFile);
        return files;
    }

    TTapeRandom random;
    TRecordingAudio audio;
    TMemoryFileLayer files;
    std::vector<Draw> draws;
    std::vector<std::string> cues;
    TMainForm form{{random, audio, files, PLIMBO_TEST_SOUND_LIBRARY}};
};

}  // namespace plimbo::testing
