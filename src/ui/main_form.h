// The main window: every screen of the game as one fixed set of components, laid out once,
// switched by showing and hiding panels.
#pragma once

#include <array>
#include <cassert>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/playfield.h"
#include "scores/highscores.h"
#include "sound/audio.h"
#include "sound/sound_library.h"
#include "toolkit/window.h"

namespace plimbo {

class TFileLayer;
class TRandom;

inline constexpr const char* kSoundLibraryPath = "dat/plimbo.sdl";

// What the window needs from the world around it; the platform and the simulator differ here.
struct TFormServices {
    TRandom& Random;
    TAudioBackend& Audio;
    TFileLayer& Files;  // the working folder, where the high-score file lives
    std::string SoundLibrary = kSoundLibraryPath;
};

// Which screen shows, read from the components.
enum class TScreenState { Menu, MenuScores, Playing, Paused, NameEntry, GameOverScores, Other };
const char* ScreenStateName(TScreenState state);

class TMainForm {
  public:
    explicit TMainForm(TFormServices services);
    TMainForm(const TMainForm&) = delete;
    TMainForm& operator=(const TMainForm&) = delete;

    // The sound library as the platform read it ahead, while the desktop connection was
    // being made: the activation takes it from here instead of reading the file itself.
    // It returns what TDGCSoundLib::LoadFromFile returns.
    using TSoundLibraryAhead = std::function<std::optional<std::string>(TDGCSoundLib& into)>;
    void TakeSoundLibraryFrom(TSoundLibraryAhead ahead) { soundLibraryAhead_ = std::move(ahead); }

    TScreenState ScreenState() const;
    // A game is under way and not paused (the game timer runs): the desktop's screensaver
    // is held off only then.
    bool GameRunning() const { return TimerSpel.Enabled(); }
    TPlayfield& Playfield() { return field_; }
    const TPlayfield& Playfield() const { return field_; }
    // The picture of grid cell n, 1 ... 616 (Image1 ... Image616).
    tk::Picture& Cell(int n) {
        assert(IsGridCell(n) && "cell picture outside 1 ... 616: cells count from 1");
        return *Images[static_cast<std::size_t>(n - 1)];
    }
    // The number label of place 1 ... 9 (Label13 ... Label21).
    tk::Label& PlaceLabel(int place) { return *PlaceNumbers[PlaceIndex(place)]; }
    const tk::Label& PlaceLabel(int place) const { return *PlaceNumbers[PlaceIndex(place)]; }
    // The place 1 ... 9 whose number is white, 0 when none is.
    int MarkerPlace() const;

    // The window and its components, in stacking order within each parent.
    tk::Window window;

    tk::Picture Imageback;
    tk::Picture ImageStart;
    tk::Picture ImageHigh;
    tk::Picture ImageQuit;
    tk::Label Labelpause;
    tk::Picture ImgS;
    tk::Picture ImgC;
    tk::Picture ImgB;
    tk::Picture Imgsmallblock;
    tk::Picture IMGHV;
    tk::Picture IMGUN;

    tk::Panel PanelSpel;
    tk::Picture imggameback;
    std::vector<std::unique_ptr<tk::Picture>> Images;  // Image1 ... Image616
    tk::Picture f1, f2, f3, f4, f5;
    tk::Label VisaPoint;

    tk::Panel panelbilder;
    std::vector<std::unique_ptr<tk::Picture>> b;  // b0 ... b11

    tk::Panel PanelFakta;
    tk::Picture Imagescore;
    tk::Label LevelText;
    tk::Label Point;
    tk::Picture s2, s3, s5, s4, s1;
    tk::Picture imgbonus;

    tk::Panel PanelIntro;
    tk::Picture Img0;

    tk::Panel HighPanel;
    tk::Picture Imagehighscore;
    tk::Label Label12;
    tk::EditBox Hightext;
    tk::Panel PanelOK;
    tk::Button Buttonok;
    tk::Panel Panel22;
    std::vector<std::unique_ptr<tk::Label>> PlaceNumbers;  // Label13 ... Label21
    tk::ListBox HighList;

    tk::Timer TimerSpel;
    tk::Timer TimerScore;
    tk::Timer TimerHigh;
    tk::Timer TimerCool;
    tk::Timer TimerStartMusic;
    tk::Timer TimerBonusup;
    tk::Timer Timerbonusdown;

    TDGCSoundLib DGCSoundLib1;
    TDGCAudio DGCAudio1;

    THighScores HighScores{};
    int FinalLevel = 0;  // the level at which the last game ended

    // Event handlers, named after their component and event.
    void FormCreate();
    void FormActivate();
    void FormDeactivate();
    void FormResize();
    void FormKeyDown(int key);
    void HightextKeyDown(int key);
    void ButtonokClick();
    void ImageStartClick();
    void ImageHighClick();
    void ImageQuitClick();
    void TimerSpelTimer();
    void TimerScoreTimer();
    void TimerHighTimer();
    void TimerCoolTimer();
    void TimerStartMusicTimer();
    void TimerBonusupTimer();
    void TimerbonusdownTimer();

    void ResetGame();
    void EndGame();
    void LoadHighScores();
    bool SaveHighScores();  // false when the file could not be written
    void FinishNameEntry();
    // Back to the menu screen from a game, or from the high-score panel after one: the game
    // stops, the menu music starts again and the music timer's wait is called off.
    void ReturnToMenu();

  private:
    static std::size_t PlaceIndex(int place) {
        assert(place >= 1 && place <= kPlaces && "no such place: the table's places are 1 ... 9");
        return static_cast<std::size_t>(place - 1);
    }
    void WireHandlers();
    void SetUpGrid();

    TFormServices services_;
    TSoundLibraryAhead soundLibraryAhead_;
    TPlayfield field_;
    // A save failed: the next Enter in the name box retries only the save.
    bool saveFailed_ = false;
};

}  // namespace plimbo
