/*
 * Builds the main form with recorded sound, recorded random draws and files that stay in memory,
 * then checks its layout, its start on the menu and its timers. Most tests go through the fixture:
 * StartUp activates the window, and Wait runs the timers that fall due in the given milliseconds.
 * The tests of the sound library build the form by hand, because they need a library path that
 * fails and must see the activation itself.
 */
#include "ui/main_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/form_fixture.h"

namespace plimbo {
namespace {

using testing::FormFixture;

// Only the left and top of each Rect are given; the sizes stay zero.
struct Placement {
    int width, height;
    tk::Rect intro, spel, fakta, pause;
};

// PanelIntro and Imageback share their place, as do PanelSpel and HighPanel.
class Centring : public ::testing::TestWithParam<Placement> {};

TEST_P(Centring, PlacesThePanelsForTheWindowSize) {
    const Placement& p = GetParam();
    FormFixture f(p.width, p.height);
    f.StartUp();
    TMainForm& form = f.form;
    // Zeroes the size as well, so that comparing whole Rects compares positions only.
    auto at = [](const tk::Component& c) { return tk::Rect{c.Left(), c.Top(), 0, 0}; };
    EXPECT_EQ(form.window.Width(), p.width);
    EXPECT_EQ(at(form.PanelIntro), p.intro);
    EXPECT_EQ(at(form.Imageback), p.intro);
    EXPECT_EQ(at(form.PanelSpel), p.spel);
    EXPECT_EQ(at(form.HighPanel), p.spel);
    EXPECT_EQ(at(form.PanelFakta), p.fakta);
    EXPECT_EQ(at(form.Labelpause), p.pause);
}

// A panel's left is half the window's width less half its own, and its top likewise: at 800 by 600
// PanelIntro gets 400 - 512 = -112 and 300 - 384 = -84, partly outside the window. Halving the
// difference instead would give 0 for the width of 1023, as integer division rounds towards zero,
// where -1 is wanted. Labelpause keeps its left at 120 and only its top follows the window, 16
// below the middle.
INSTANTIATE_TEST_SUITE_P(
    WindowSizes, Centring,
    ::testing::Values(Placement{800, 600, {-112, -84}, {180, 20}, {88, 20}, {120, 316}},
                      Placement{1024, 768, {0, 0}, {292, 104}, {200, 104}, {120, 400}},
                      Placement{1280, 1024, {128, 128}, {420, 232}, {328, 232}, {120, 528}},
                      // each half is taken separately: 511 - 512 and 511 - 220
                      Placement{1023, 768, {-1, 0}, {291, 104}, {199, 104}, {120, 400}}));

TEST(MainForm, StartsOnTheMenuWithTheMusicAndTheTimersOfTheMenu) {
    FormFixture f;
    f.StartUp();
    TMainForm& form = f.form;
    EXPECT_EQ(form.ScreenState(), TScreenState::Menu);
    EXPECT_EQ(form.window.Focus(), nullptr);
    EXPECT_EQ(form.window.Colour(), tk::kBlack);
    EXPECT_EQ(f.cues, (std::vector<std::string>{"restart 10"}));
    EXPECT_EQ(form.TimerSpel.Interval(), 1000);
    // The timer has its interval already but must not run until a game does, or pieces would fall
    // under the menu.
    EXPECT_FALSE(form.TimerSpel.Enabled());
    EXPECT_TRUE(form.TimerCool.Enabled());
    EXPECT_TRUE(form.TimerHigh.Enabled());
    // Place 9 is the last, so the first tick moves the marker to place 1.
    EXPECT_EQ(form.MarkerPlace(), 9);
    EXPECT_EQ(form.HighList.Item(0), "      .");
    EXPECT_EQ(form.HighList.Item(8), "  ..........");

    f.form.window.Resize(800, 600);  // every resize restarts the menu music
    EXPECT_EQ(f.cues.back(), "restart 10");
    EXPECT_EQ(f.cues.size(), 2u);
}

TEST(MainForm, CellsAreLaidOutRowByRow) {
    FormFixture f;
    struct Case {
        int cell, left, top;
    };
    // Cells count from 1, 22 to a row, 20 pixels apart. Cell 616 has 615 before it: 27 full rows
    // and 21 cells, so its top is 27 * 20 = 540 and its left is 21 * 20 = 420.
    for (Case c : {Case{1, 0, 0}, Case{22, 420, 0}, Case{23, 0, 20}, Case{616, 420, 540}}) {
        const tk::Picture& image = *f.form.Playfield().Grid(c.cell).Image;
        // The addresses are compared because the grid must point at the form's own cells; with
        // copies, a change to the grid would not show on the form.
        EXPECT_EQ(&image, &f.form.Cell(c.cell));
        EXPECT_EQ(image.Left(), c.left) << c.cell;
        EXPECT_EQ(image.Top(), c.top) << c.cell;
        EXPECT_EQ(image.GetPicture(), f.form.b[1]->GetPicture());
    }
    EXPECT_TRUE(f.form.f3.Transparent());
    EXPECT_EQ(f.form.Playfield().Piece[2].Image, &f.form.f3);
}

TEST(MainForm, OnTheMenuTheAttractAndMarkerTimersTickInOrder) {
    FormFixture f;
    f.StartUp();
    std::vector<std::string> ticks;
    for (tk::Timer* timer : f.form.window.GetTimers().All()) {
        // The handler is copied before it is replaced. If the wrapper called timer->onTimer it
        // would call itself without end.
        auto handler = timer->onTimer;
        timer->onTimer = [&ticks, timer, handler] {
            ticks.push_back(timer->Name());
            handler();
        };
    }
    // Drops the cue of the start-up, so that the cues and draws below come from the ticks alone.
    f.ClearRecords();
    f.Wait(1000);
    // Ten attract ticks, five marker ticks; at 200, 400, ... the marker ticks first.
    std::vector<std::string> expected;
    // Each round covers 200 ms: the attract timer alone at 100, then the marker and the attract
    // timer together at 200.
    for (int i = 0; i < 5; ++i) {
        expected.push_back("TimerCool");
        expected.push_back("TimerHigh");
        expected.push_back("TimerCool");
    }
    EXPECT_EQ(ticks, expected);
    // Five ticks on from place 9: 1, 2, 3, 4, 5.
    EXPECT_EQ(f.form.MarkerPlace(), 5);
    int plays = 0;
    for (const auto& cue : f.cues)
        plays += cue == "play 10";
    EXPECT_EQ(plays, 10);
    // Each attract tick draws a cell and whether to show it, and a tile only when showing.
    std::size_t i = 0;
    // A tick uses two or three draws, so the position of the next tick's draws depends on this
    // one's result. The index is therefore walked along the record, not computed from the tick.
    for (int tick = 0; tick < 10; ++tick) {
        ASSERT_LT(i + 1, f.draws.size());
        EXPECT_EQ(f.draws[i].n, 616);
        EXPECT_EQ(f.draws[i + 1].n, 2);
        const bool shows = f.draws[i + 1].result == 1;
        i += 2;
        if (shows) {
            EXPECT_EQ(f.draws[i++].n, 11);
        }
    }
    // Nothing may be left over: an extra draw anywhere would shift the results that later draws
    // get.
    EXPECT_EQ(i, f.draws.size());
}

TEST(MainForm, ABrokenSoundLibraryEndsTheStartUpWithTheMessage) {
    TTapeRandom random;
    TRecordingAudio audio;
    TMemoryFileLayer files;
    TMainForm form({random, audio, files, "no/such/library.sdl"});
    form.window.Activate();
    EXPECT_EQ(form.window.TakeMessages(), std::vector<std::string>{"SFX-error. Reinstall Plimbo"});
    EXPECT_TRUE(form.window.Closed());
    // The maximise request belongs to a later step of the activation, so its absence shows that
    // the activation stopped at the library.
    EXPECT_FALSE(form.window.TakeMaximiseRequest()) << "no further step of activation runs";
}

// The platform reads the library while SDL starts up: the activation takes what it read, once,
// and never the file named in the services.
TEST(MainForm, ASoundLibraryReadAheadIsTakenInsteadOfTheFile) {
    // A failure stands for the reason the read-ahead gave; without one the library loads and the
    // form starts.
    struct Case {
        std::optional<std::string> failure;
        bool started;
    };
    for (const Case& c : {Case{std::nullopt, true}, Case{"no such file", false}}) {
        TTapeRandom random;
        TRecordingAudio audio;
        TMemoryFileLayer files;
        TMainForm form({random, audio, files, "no/such/library.sdl"});
        int taken = 0;
        // The callback fills the form's own library and returns the reason for a failure, or
        // nullopt. The services name a file that does not exist, so a form that fell back on it
        // could not start in the first case.
        form.TakeSoundLibraryFrom([&](TDGCSoundLib& into) {
            ++taken;
            if (c.failure) return c.failure;
            return into.LoadFromFile(PLIMBO_TEST_SOUND_LIBRARY);
        });
        form.window.Activate();
        // A window is activated again whenever the focus returns, and that must not load the
        // library a second time, even after a failure.
        form.window.Activate();
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(form.window.Closed(), !c.started);
        EXPECT_EQ(form.window.TakeMaximiseRequest(), c.started);
        EXPECT_EQ(form.DGCSoundLib1.Count() > 0, c.started);
        if (!c.started) {
            // The player sees the fixed message, not the reason the callback returned.
            EXPECT_EQ(form.window.TakeMessages(),
                      std::vector<std::string>{"SFX-error. Reinstall Plimbo"});
        }
    }
}

// A sound device that goes away under the menu: the attract timer's cue fails, and the game
// says so and ends before it draws a cell.
TEST(MainForm, AMenuMusicCueThatFailsEndsTheProgramWithTheMessage) {
    FormFixture f;
    f.StartUp();
    f.Wait(250);  // two attract ticks that play the music
    ASSERT_FALSE(f.form.window.Closed());
    ASSERT_TRUE(f.form.window.TakeMessages().empty());
    f.ClearRecords();

    // Set after two ticks have worked, so the failure strikes a running menu and not the start-up.
    f.audio.FailSound(SoundOf(TCue::MenuMusic));
    f.Wait(50);  // the third, at 300
    // The cue is recorded although it fails, which shows that it was tried once.
    EXPECT_EQ(f.cues, std::vector<std::string>{"play 10"});
    EXPECT_EQ(f.form.window.TakeMessages(),
              std::vector<std::string>{"Files missing. Reinstall Plimbo"});
    EXPECT_TRUE(f.form.window.Closed());
    // With the timer stopped, no later tick can try the cue and report the failure again.
    EXPECT_FALSE(f.form.TimerCool.Enabled());
    EXPECT_TRUE(f.draws.empty()) << "no attract cell after the failed cue";
}

TEST(MainForm, AwardPointsAddsToTheShownScore) {
    FormFixture f;
    SetScore(f.form.Playfield(), 1234);
    // The first number is the award and the other two are where VisaPoint shows it. The label
    // shows the 50 alone, while Point shows the new total, 1234 + 50.
    AwardPoints(f.form.Playfield(), 50, 100, 200);
    EXPECT_EQ(f.form.Point.Caption(), "1284");
    EXPECT_EQ(f.form.VisaPoint.Caption(), "50");
    EXPECT_EQ(f.form.VisaPoint.Left(), 100);
    EXPECT_EQ(f.form.VisaPoint.Top(), 200);
    EXPECT_EQ(f.form.VisaPoint.GetFont().points, 20);
    EXPECT_TRUE(f.form.TimerScore.Enabled());
}

}  // namespace
}  // namespace plimbo
