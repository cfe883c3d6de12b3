// Types any bytes into the name box of the real main window at a game over (byte 8 presses
// Backspace, in whole characters or bytes as the byte after it says), enters the name, and
// checks that the table saved loads back exactly as the window shows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/fall.h"
#include "rules/random.h"
#include "scores/highscore_file.h"
#include "sound/audio.h"
#include "support/memory_file_layer.h"
#include "ui/main_form.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// One window for every input, as making one takes long: each input starts from a game
// over with no table file and the default table.
struct TGame {
    plimbo::TTapeRandom random;
    plimbo::TRecordingAudio audio;
    plimbo::TMemoryFileLayer files;
    plimbo::TMainForm form{{random, audio, files, "no/library.sdl"}};

    void EndAGame() {
        files = plimbo::TMemoryFileLayer{};
        form.HighScores.fill({1, 0});
        const plimbo::THighScoreRows dotted = plimbo::DottedRows();
        for (int k = 0; k < 9; ++k)
            form.HighList.SetItem(k, dotted[static_cast<std::size_t>(k)]);
        form.ImageStartClick();
        plimbo::SetLevel(form.Playfield(), 12);
        plimbo::SetScore(form.Playfield(), 1250);
        plimbo::GameOver(form.Playfield());
        Check(form.ScreenState() == plimbo::TScreenState::NameEntry);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TGame game;
    game.EndAGame();
    plimbo::TMainForm& form = game.form;
    tk::Window& window = form.window;
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at < typed.size();) {
        if (typed[at] == tk::vk::kBack) {
            const bool wholeCharacter = at + 1 < typed.size() && (typed[at + 1] & 1) != 0;
            window.KeyDown(tk::vk::kBack, wholeCharacter);
            at += 2;
            continue;
        }
        const std::size_t end = std::min(typed.find(char{tk::vk::kBack}, at), typed.size());
        window.TypeText(typed.substr(at, end - at));
        at = end;
    }
    const std::string name = form.Hightext.Text();
    Check(name.size() <= plimbo::kLongestName);
    for (const char c : name)
        Check(static_cast<unsigned char>(c) >= 32);

    window.KeyDown(tk::vk::kReturn);
    Check(form.ScreenState() == plimbo::TScreenState::GameOverScores);
    Check(form.HighList.Item(0) == plimbo::DisplayRow(12, "1250", name));
    plimbo::THighScores scores{};
    plimbo::THighScoreRows rows{};
    Check(!plimbo::LoadHighScoreFile(game.files, scores, rows).has_value());
    for (int k = 0; k < 9; ++k) {
        const auto place = static_cast<std::size_t>(k);
        Check(rows[place] == form.HighList.Item(k));
        Check(scores[place].Level == form.HighScores[place].Level);
        Check(scores[place].Score == form.HighScores[place].Score);
    }
    form.ButtonokClick();  // back to the menu for the next input
    return 0;
}
