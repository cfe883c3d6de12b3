/*
 * Ends games through the form and follows each result into the table, the list on screen and the
 * saved file. StartUp brings the form to the menu, EndAGame sets a level and a score and ends the
 * game, and keys sent to the window then go to whatever has the focus, the name box or OK. The
 * fixture keeps the cues and the file contents, so a test compares what was played and written as
 * plain text.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "rules/fall.h"
#include "scores/highscore_file.h"
#include "support/form_fixture.h"

namespace plimbo {
namespace {

using testing::FormFixture;

// A table file whose entry 9 is (4, 900), the others well above it.
std::string TableWithNinth(THighScore ninth) {
    THighScores scores;
    scores.fill({20, 5000});
    scores[8] = ninth;
    THighScoreRows rows;
    // The rows only fill out the file here: the test that uses this table looks at cues and screen
    // state, not at their text.
    for (std::size_t k = 0; k < 9; ++k)
        rows[k] = "row " + std::to_string(k + 1);
    return HighScoreFileText(scores, rows);
}

// A game ended at the given level and score, as the landing in the top row ends it.
void EndAGame(FormFixture& f, int level, int score) {
    // The game is started first, so that the level and score belong to the game about to end.
    // Clearing the records after that leaves only GameOver's own cues for the caller to compare.
    f.form.ImageStartClick();
    SetLevel(f.form.Playfield(), level);
    SetScore(f.form.Playfield(), score);
    f.ClearRecords();
    GameOver(f.form.Playfield());
}

struct Result {
    int level, score;
    bool qualifies;
};

class Qualification : public ::testing::TestWithParam<Result> {};

TEST_P(Qualification, AResultEntersOnlyWhenItRanksAboveEntryNine) {
    FormFixture f(1024, 768, TableWithNinth({4, 900}));
    f.StartUp();
    EndAGame(f, GetParam().level, GetParam().score);
    // Both outcomes stop cue 9 and restart cue 11; the last cue and the screen that follows tell
    // them apart.
    const std::string verdict = GetParam().qualifies ? "restart 4" : "restart 8";
    EXPECT_EQ(f.cues, (std::vector<std::string>{"stop 9", "restart 11", verdict}));
    EXPECT_EQ(f.form.ScreenState(),
              GetParam().qualifies ? TScreenState::NameEntry : TScreenState::GameOverScores);
    EXPECT_EQ(f.form.FinalLevel, GetParam().level);
    EXPECT_TRUE(f.form.TimerStartMusic.Enabled());
}

// The level is compared first and the score only decides between equal levels: level 5 with no
// points beats (4, 900), but level 3 with 99999 does not. An equal result stays out, so a tie goes
// to the entry already there.
INSTANTIATE_TEST_SUITE_P(EntryNineAt4And900, Qualification,
                         ::testing::Values(Result{4, 900, false}, Result{4, 901, true},
                                           Result{5, 0, true}, Result{3, 99999, false}));

TEST(NameEntry, EnterPlacesTheResultSavesAndHandsOverToOk) {
    FormFixture f;  // no file: nine entries of level 1, score 0, the dotted rows
    f.StartUp();
    EndAGame(f, 12, 1250);
    ASSERT_EQ(f.form.ScreenState(), TScreenState::NameEntry);
    f.form.window.TypeText("ABC");
    f.form.window.KeyDown(tk::vk::kReturn);

    EXPECT_EQ(f.form.ScreenState(), TScreenState::GameOverScores);
    // The score is padded to end in the same column whatever the level's width: "12 L" takes three
    // spaces before 1250, and "3 L" in a later test takes six before 45, so both end at character
    // 11.
    EXPECT_EQ(f.form.HighList.Item(0), "12 L   1250 P ABC");
    EXPECT_EQ(f.form.HighList.Item(1), "      .") << "the dotted rows move down";
    EXPECT_EQ(f.form.HighList.Item(8), " ............") << "dotted row 9 drops out";
    EXPECT_EQ(f.form.HighScores[0].Level, 12);
    EXPECT_EQ(f.form.HighScores[0].Score, 1250);
    EXPECT_EQ(f.form.Hightext.Text(), "");
    EXPECT_FALSE(f.form.Hightext.Enabled());
    // The rows are saved exactly as the list shows them, padding and dots included, so the
    // expected file is rebuilt from the list and not from the levels and scores alone.
    EXPECT_EQ(f.files.Files.at("highscr.qwe"), HighScoreFileText(f.form.HighScores, [&] {
                  THighScoreRows rows;
                  for (int k = 0; k < 9; ++k)
                      rows[static_cast<std::size_t>(k)] = f.form.HighList.Item(k);
                  return rows;
              }()));

    f.ClearRecords();
    f.form.window.KeyDown(tk::vk::kReturn);  // OK has the focus
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Menu);
    EXPECT_EQ(f.cues, (std::vector<std::string>{"stop 11", "stop 9", "restart 10"}));
    // GameOver left this timer running; going back to the menu before it fires has to stop it.
    EXPECT_FALSE(f.form.TimerStartMusic.Enabled());
}

TEST(NameEntry, EveryTypedNameIsSavedSoThatItsRowLoadsBackUnchanged) {
    // The first name's literal is split after \x1a because a hex escape takes in every hex digit
    // that follows, and D is one.
    struct TTypedName {
        std::string Typed;
        std::string Held;
    };
    // Line ends, Ctrl-Z and tabs would end or split the row in the file; so would a name
    // longer than the reader keeps of a line.
    const TTypedName names[] = {
        {"A\rB\r\nC\x1a"
         "D\tE\x01",
         "ABCDE"},
        {std::string(20000, 'N'), std::string(kLongestName, 'N')},
    };
    for (const TTypedName& name : names) {
        // A fresh form for each name starts again from the level 1 entries, so the typed name
        // lands in row 1 both times.
        FormFixture f;
        f.StartUp();
        EndAGame(f, 12, 1250);
        f.form.window.TypeText(name.Typed);
        // The name is already filtered and cut in the box, before Enter, so the player sees what
        // will be saved.
        EXPECT_EQ(f.form.Hightext.Text(), name.Held);
        f.form.window.KeyDown(tk::vk::kReturn);
        ASSERT_EQ(f.form.ScreenState(), TScreenState::GameOverScores);
        EXPECT_EQ(f.form.HighList.Item(0), DisplayRow(12, "1250", name.Held));

        THighScores loaded{};
        THighScoreRows loadedRows{};
        EXPECT_EQ(LoadHighScoreFile(f.files, loaded, loadedRows), std::nullopt);
        // All nine rows are compared, since a stray line end in the first would shift each row
        // after it.
        for (int k = 0; k < 9; ++k) {
            const auto at = static_cast<std::size_t>(k);
            EXPECT_EQ(loadedRows[at], f.form.HighList.Item(k)) << "row " << k + 1;
            EXPECT_EQ(loaded[at].Level, f.form.HighScores[at].Level);
            EXPECT_EQ(loaded[at].Score, f.form.HighScores[at].Score);
        }
    }
}

TEST(NameEntry, AFailedSaveIsRetriedOnceByTheNextEnterWithoutASecondEntry) {
    FormFixture f;
    f.StartUp();
    EndAGame(f, 3, 45);
    // The failure stays set for the rest of the test, so the retry meets it too.
    f.files.FailAt(TFileStep::CreateNew, EACCES);
    f.form.window.TypeText("ABC");
    f.form.window.KeyDown(tk::vk::kReturn);
    EXPECT_EQ(f.form.window.TakeMessages(), std::vector<std::string>{"Permission denied"});
    // The result went into the table before the save was tried. The next Enter must therefore only
    // save, or the same game would take two places.
    EXPECT_EQ(f.form.ScreenState(), TScreenState::NameEntry) << "the box keeps the focus";
    EXPECT_EQ(f.files.Files.count("highscr.qwe"), 0u);

    f.form.window.TypeText("XYZ");           // ignored: the result is in the table already
    f.form.window.KeyDown(tk::vk::kReturn);  // the retry fails again, and the entry finishes
    EXPECT_EQ(f.form.window.TakeMessages(), std::vector<std::string>{"Permission denied"});
    // The second Enter leaves the name entry even though its save failed, so a player whose disk
    // cannot be written is not held there.
    EXPECT_EQ(f.form.ScreenState(), TScreenState::GameOverScores);
    EXPECT_EQ(f.form.HighList.Item(0), "3 L      45 P ABC");
    EXPECT_EQ(f.form.HighList.Item(1), "      .") << "entered once";
}

TEST(NameEntry, ARetryThatWorksWritesTheTable) {
    FormFixture f;
    f.StartUp();
    EndAGame(f, 5, 450);
    f.files.FailAt(TFileStep::Write, ENOSPC);
    // Nothing was typed: an empty name is accepted like any other.
    f.form.window.KeyDown(tk::vk::kReturn);
    EXPECT_EQ(f.form.window.TakeMessages(), std::vector<std::string>{"No space left on device"});
    f.files.FailAt(TFileStep::Write, 0);  // the disk has room again
    f.form.window.KeyDown(tk::vk::kReturn);
    EXPECT_TRUE(f.form.window.TakeMessages().empty());
    // Each entry is a level line and then a score line. The first nine characters hold 5 and 450
    // with their line ends (3 + 5), then the 1 that starts the old first entry, now second.
    EXPECT_EQ(f.files.Files.at("highscr.qwe").substr(0, 9), "5\r\n450\r\n1");
    EXPECT_EQ(f.form.ScreenState(), TScreenState::GameOverScores);
}

TEST(HighScorePanel, F2OnTheMenuShowsTheTableAndOkOnlyHidesIt) {
    FormFixture f;
    f.StartUp();
    f.ClearRecords();
    f.form.window.KeyDown(tk::vk::kF2);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::MenuScores);
    // The panel takes the keys while it is shown, so Esc and F1 must not act as they would in a
    // game or on the menu.
    f.form.window.KeyDown(tk::vk::kEscape);  // OK has the focus: Esc does nothing
    f.form.window.KeyDown(tk::vk::kF1);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::MenuScores);
    f.form.window.KeyDown(tk::vk::kSpace);
    EXPECT_EQ(f.form.ScreenState(), TScreenState::Menu);
    // Leaving the table after a game restarts the menu music, but here it never stopped, so no cue
    // may be sent.
    EXPECT_TRUE(f.cues.empty());
}

TEST(HighScorePanel, TheMarkerWalksRoundThePlacesEvery200Milliseconds) {
    FormFixture f;
    f.StartUp();
    // The marker starts at place 9, so the first tick wraps to 1 and eight more (1600 ms) bring it
    // back to 9.
    f.Wait(200);
    EXPECT_EQ(f.form.MarkerPlace(), 1);
    f.Wait(1600);
    EXPECT_EQ(f.form.MarkerPlace(), 9) << "back after nine ticks";
    // Each place the marker has left must get its grey back, or a full round would leave all of
    // them lit.
    for (int place = 1; place <= 8; ++place) {
        EXPECT_EQ(f.form.PlaceLabel(place).GetFont().colour, tk::kGrey);
    }
}

TEST(HighScorePanel, ABadTableFileIsReportedAndTheRestOfStartUpRuns) {
    // The table is read while the form is being built, so the message is there without StartUp.
    // The space after 8 is enough to make the number invalid.
    FormFixture f(1024, 768, "7\r\n70\r\n8 \r\n");
    EXPECT_EQ(f.form.window.TakeMessages(),
              std::vector<std::string>{"'8 ' is not a valid integer value"});
    EXPECT_EQ(f.form.HighScores[0].Level, 7);
    EXPECT_EQ(f.form.HighScores[0].Score, 70);
    // Reading stops at the bad line and keeps what came before it. Entry 2 therefore has level 0,
    // not the level 1 of a table without a file, and the rows stay dotted.
    EXPECT_EQ(f.form.HighScores[1].Level, 0) << "what it held before";
    EXPECT_EQ(f.form.HighList.Item(0), "      .");
    EXPECT_EQ(f.form.Playfield().Grid(616).Image, &f.form.Cell(616)) << "the grid is wired";
}

}  // namespace
}  // namespace plimbo
