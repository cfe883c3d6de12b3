// The main window's components with their design positions, sizes, looks and start states,
// and its creation and activation.
#include "ui/main_form.h"

#include <string>
#include <string_view>

#include "rules/random.h"
#include "rules/reset.h"
#include "ui/pictures.h"

namespace plimbo {

namespace {

using Look = tk::Picture::Look;
using LabelLook = tk::Label::Look;

constexpr Look kPlain{};
constexpr Look kTransparent{.transparent = true};
constexpr Look kFills{.fillsParent = true};
constexpr Look kFillsSized{.fillsParent = true, .sizesToPicture = true};
// For the 10 x 10 preview squares s1 ... s5: stretching fits a picture to the square, while the
// tiles of the picture store are 20 x 20.
constexpr Look kPreview{.transparent = true, .stretched = true};

const tk::Font kComicBold16 = tk::Font::Pixels("Comic Sans MS", 16, tk::kWhite, true);

// A component's name with its number: "b", 3 gives "b3". The number is appended: prepending
// the prefix to a temporary string makes GCC 12 at -O3 warn of an overlap that cannot occur.
std::string NumberedName(std::string_view prefix, int number) {
    std::string name(prefix);
    name += std::to_string(number);
    return name;
}

// Picture n goes in at index n - 1, which is where Cell(n) looks for it, so the loop must run
// upwards from 1 without gaps. The pictures start hidden. Each is held by its own unique_ptr, so
// the plain pointers that the grid takes later stay good even if the vector's storage moves.
std::vector<std::unique_ptr<tk::Picture>> MakeCells(tk::Panel& playfield) {
    std::vector<std::unique_ptr<tk::Picture>> cells;
    cells.reserve(CellCount);
    for (int n = 1; n <= CellCount; ++n) {
        cells.push_back(std::make_unique<tk::Picture>(
            playfield, NumberedName("Image", n),
            tk::Rect{ColumnOf(n) * CellSize, RowOf(n) * CellSize, CellSize, CellSize}, false,
            kPlain));
    }
    return cells;
}

// Twelve tiles in two rows of six, 21 pixels apart so that a one-pixel gap separates them. Tile 7,
// for example, has column 7 % 6 = 1 and row 7 / 6 = 1, hence left 29 and top 29. The index is the
// tile's kind, and both BlockTile and field_.Store.b count the same way. The tiles count as
// visible, but their panel starts hidden.
std::vector<std::unique_ptr<tk::Picture>> MakeBlockStore(tk::Panel& store) {
    std::vector<std::unique_ptr<tk::Picture>> tiles;
    for (int k = 0; k < 12; ++k) {
        tiles.push_back(std::make_unique<tk::Picture>(
            store, NumberedName("b", k), tk::Rect{8 + (k % 6) * 21, 8 + (k / 6) * 21, 20, 20}, true,
            kPlain));
        tiles.back()->SetPicture(pictures::BlockTile(k));
    }
    return tiles;
}

// The place numbers 1 ... 9 beside the score list; place 9 starts white.
std::vector<std::unique_ptr<tk::Label>> MakePlaceNumbers(tk::Panel& frame) {
    constexpr int kTops[kPlaces] = {1, 17, 32, 48, 65, 81, 97, 113, 129};
    constexpr int kHeights[kPlaces] = {18, 18, 20, 27, 20, 20, 20, 20, 20};
    std::vector<std::unique_ptr<tk::Label>> labels;
    for (int k = 0; k < kPlaces; ++k) {
        // One label has to start white: TimerHighTimer finds the marker by this colour alone and
        // moves nothing when no label has it. From place 9 the first step goes to 9 % 9 + 1 = 1.
        const tk::Rgb colour = k == kPlaces - 1 ? tk::kWhite : tk::kGrey;
        // Label numbers run 12 ahead of the places: k = 0 is place 1 and Label13, k = 8 is place 9
        // and Label21.
        labels.push_back(std::make_unique<tk::Label>(
            frame, NumberedName("Label", 13 + k), tk::Rect{4, kTops[k], 13, kHeights[k]}, true,
            std::to_string(k + 1) + " ", tk::Font::Pixels("Brush Script", 16, colour),
            LabelLook{.sizesToText = k < 2}));
        labels.back()->SetColour(tk::kBlack);  // drawn on a black background
    }
    return labels;
}

}  // namespace

// Members are built in the order the class declares them, whatever the order written here. A
// parent must therefore be declared before its children, and MakeCells, MakeBlockStore and
// MakePlaceNumbers need their panels to exist already. DGCAudio1 takes its backend from the
// parameter because services_ is declared later and does not exist yet at that point.
TMainForm::TMainForm(TFormServices services)
    : window("Plimbo", {131, 171, 790, 623}),
      Imageback(window, "Imageback", {0, 0, 1024, 768}, true, {.sizesToPicture = true}),
      ImageStart(window, "ImageStart", {8, 92, 121, 30}, false, kPlain),
      ImageHigh(window, "ImageHigh", {47, 142, 119, 30}, false, kPlain),
      ImageQuit(window, "ImageQuit", {47, 234, 120, 31}, false, kPlain),
      // Outlined as the pop-up is: white alone reads poorly on the sky.
      Labelpause(window, "Labelpause", {21, 165, 103, 24}, false, "Pause (P)",
                 tk::Font::Pixels("MS Sans Serif", 19, tk::kWhite, true, true),
                 {.transparent = true, .sizesToText = true, .outlined = true}),
      ImgS(window, "ImgS", {676, 8, 20, 20}, false, kTransparent),
      ImgC(window, "ImgC", {700, 8, 20, 20}, false, kTransparent),
      ImgB(window, "ImgB", {724, 8, 20, 20}, false, kTransparent),
      Imgsmallblock(window, "Imgsmallblock", {748, 8, 20, 20}, false, kTransparent),
      IMGHV(window, "IMGHV", {724, 32, 20, 20}, false, kTransparent),
      IMGUN(window, "IMGUN", {748, 32, 20, 20}, false, kTransparent),
      PanelSpel(window, "PanelSpel", {184, 8, 440, 560}, true, tk::kBlack),
      imggameback(PanelSpel, "imggameback", {0, 0, 440, 560}, true, kFills),
      Images(MakeCells(PanelSpel)),
      f1(PanelSpel, "f1", {0, 0, 20, 20}, false, kPlain),
      f2(PanelSpel, "f2", {0, 0, 20, 20}, false, kPlain),
      f3(PanelSpel, "f3", {0, 0, 20, 20}, false, kPlain),
      f4(PanelSpel, "f4", {0, 0, 20, 20}, false, kPlain),
      f5(PanelSpel, "f5", {0, 0, 20, 20}, false, kPlain),
      // Outlined, so that its digits read over the pale tiles as over the sky.
      VisaPoint(PanelSpel, "VisaPoint", {168, kPopupParkedTop, 0, 0}, true, "0",
                tk::Font::Points("Comic Sans MS", kPopupPoints, tk::kAqua, true),
                {.transparent = true, .sizesToText = true, .outlined = true}),
      panelbilder(window, "panelbilder", {640, 200, 137, 161}, false, {212, 208, 200},
                  tk::Panel::Edge::RaisedBevel),
      b(MakeBlockStore(panelbilder)),
      PanelFakta(window, "PanelFakta", {96, 85, 70, 400}, true, tk::kBlack),
      Imagescore(PanelFakta, "Imagescore", {0, 0, 70, 400}, true, kFillsSized),
      LevelText(PanelFakta, "LevelText", {11, 180, 50, 23}, true, "1", kComicBold16,
                {.transparent = true, .centred = true}),
      Point(PanelFakta, "Point", {10, 130, 52, 26}, true, "0", kComicBold16,
            {.transparent = true, .centred = true}),
      s2(PanelFakta, "s2", {12, 7, 10, 10}, true, kPreview),
      s3(PanelFakta, "s3", {28, 7, 10, 10}, true, kPreview),
      s5(PanelFakta, "s5", {28, 23, 10, 10}, true, kPreview),
      s4(PanelFakta, "s4", {12, 23, 10, 10}, true, kPreview),
      s1(PanelFakta, "s1", {12, 34, 10, 10}, true, kPreview),
      imgbonus(PanelFakta, "imgbonus", {0, 0, 70, 100}, false,
               {.stretched = true, .sizesToPicture = true}),
      PanelIntro(window, "PanelIntro", {320, 56, 1024, 768}, true, tk::kBlack),
      Img0(PanelIntro, "Img0", {0, 0, 1024, 768}, true, kFills),
      HighPanel(window, "HighPanel", {349, 22, 440, 560}, false, tk::kBlack),
      Imagehighscore(HighPanel, "Imagehighscore", {0, 0, 440, 560}, true, kFillsSized),
      Label12(HighPanel, "Label12", {151, 261, 46, 16}, true,
              "Name:", tk::Font::Pixels("MS Sans Serif", 13, tk::kWhite, true),
              {.transparent = true, .sizesToText = true}),
      Hightext(HighPanel, "Hightext", {151, 277, 132, 21}, true),
      PanelOK(HighPanel, "PanelOK", {142, 299, 155, 38}, true, tk::kBlack),
      Buttonok(PanelOK, "Buttonok", {15, 7, 123, 25}, true, "OK"),
      Panel22(HighPanel, "Panel22", {128, 112, 189, 151}, true, tk::kBlack),
      PlaceNumbers(MakePlaceNumbers(Panel22)),
      HighList(Panel22, "HighList", {16, 2, 169, 148}, true, 16,
               tk::Font::Pixels("Courier", 16, tk::kGrey), kPlaces),
      TimerSpel(window.GetTimers(), "TimerSpel", kNoGameInterval, false),
      TimerScore(window.GetTimers(), "TimerScore", 100, false),
      TimerHigh(window.GetTimers(), "TimerHigh", 200, true),
      TimerCool(window.GetTimers(), "TimerCool", 100, true),
      TimerStartMusic(window.GetTimers(), "TimerStartMusic", kMusicAfterGameOver, false),
      TimerBonusup(window.GetTimers(), "TimerBonusup", 100, false),
      Timerbonusdown(window.GetTimers(), "Timerbonusdown", 100, false),
      DGCAudio1(services.Audio),
      services_(services) {
    window.SetColour({0, 0, 128});  // navy as designed; activation turns it black
    window.SetIcon(pictures::WindowIcon());
    Imageback.crossPointer = true;
    Labelpause.crossPointer = true;
    PanelSpel.crossPointer = true;
    PanelFakta.crossPointer = true;
    Imagescore.crossPointer = true;
    LevelText.crossPointer = true;
    Point.crossPointer = true;
    for (tk::Picture* cell : {&s1, &s2, &s3, &s4, &s5})
        cell->crossPointer = true;
    // The name box accepts input only between EndGame, which enables it for a qualifying score,
    // and FinishNameEntry, which disables it again.
    Hightext.SetEnabled(false);
    Hightext.SetMaxLength(kLongestName);
    HighList.SetEnabled(false);
    // The rows must be in the list before FormCreate runs: LoadHighScores reads them back from the
    // list, hands them to the file loader and then shows whatever rows result.
    const THighScoreRows dotted = DottedRows();
    for (int row = 0; row < kPlaces; ++row)
        HighList.SetItem(row, dotted[static_cast<std::size_t>(row)]);

    Imageback.SetPicture(pictures::GameBackdrop());
    imggameback.SetPicture(pictures::PlayfieldBackground());
    Imagescore.SetPicture(pictures::SidePanel());
    imgbonus.SetPicture(pictures::BonusBanner());
    Img0.SetPicture(pictures::MenuPicture());
    Imagehighscore.SetPicture(pictures::HighScoreBackdrop());
    ImgS.SetPicture(pictures::SpecialS());
    ImgC.SetPicture(pictures::SpecialC());
    ImgB.SetPicture(pictures::SpecialB());
    Imgsmallblock.SetPicture(pictures::SmallBlock());
    IMGHV.SetPicture(pictures::SpecialHV());
    IMGUN.SetPicture(pictures::SpecialUN());

    // After these two calls the handlers, the score rows and the grid are ready, but the sounds
    // are not: they are loaded by FormActivate.
    WireHandlers();
    FormCreate();
}

// The handlers capture this, and field_ receives plain pointers to the form's own components. The
// form must therefore stay at one address for its whole life, which the deleted copy operations
// ensure. field_ owns none of what it points to.
void TMainForm::WireHandlers() {
    window.onActivate = [this] { FormActivate(); };
    window.onDeactivate = [this] { FormDeactivate(); };
    window.onResize = [this] { FormResize(); };
    window.onKeyDown = [this](int key) { FormKeyDown(key); };
    Hightext.onKeyDown = [this](int key) { HightextKeyDown(key); };
    Buttonok.onClick = [this] { ButtonokClick(); };
    TimerSpel.onTimer = [this] { TimerSpelTimer(); };
    TimerScore.onTimer = [this] { TimerScoreTimer(); };
    TimerHigh.onTimer = [this] { TimerHighTimer(); };
    TimerCool.onTimer = [this] { TimerCoolTimer(); };
    TimerStartMusic.onTimer = [this] { TimerStartMusicTimer(); };
    TimerBonusup.onTimer = [this] { TimerBonusupTimer(); };
    Timerbonusdown.onTimer = [this] { TimerbonusdownTimer(); };

    field_.Point = &Point;
    field_.LevelText = &LevelText;
    field_.Labelpause = &Labelpause;
    field_.VisaPoint = &VisaPoint;
    field_.imgbonus = &imgbonus;
    field_.Preview = {&s1, &s2, &s3, &s4, &s5};
    field_.TimerSpel = &TimerSpel;
    field_.TimerScore = &TimerScore;
    field_.TimerStartMusic = &TimerStartMusic;
    field_.TimerBonusup = &TimerBonusup;
    field_.Timerbonusdown = &Timerbonusdown;
    // The position in the store is the tile's kind, so b[k] must stay the picture made by
    // BlockTile(k).
    for (std::size_t k = 0; k < b.size(); ++k)
        field_.Store.b[k] = b[k].get();
    field_.Store.ImgS = &ImgS;
    field_.Store.ImgC = &ImgC;
    field_.Store.ImgB = &ImgB;
    field_.Store.IMGHV = &IMGHV;
    field_.Store.IMGUN = &IMGUN;
    field_.Store.Imgsmallblock = &Imgsmallblock;
    // This is the address of the caller's generator, not of a copy, so that object has to outlive
    // the form.
    field_.Rng = &services_.Random;
    field_.Audio = &DGCAudio1;
    // The playfield knows nothing of the high-score panel; this callback is its way to have the
    // panel opened when a game is over.
    field_.EndGame = [this] { EndGame(); };
}

void TMainForm::FormCreate() {
    // A failing high-score file is reported inside the load; the set-up goes on regardless.
    LoadHighScores();
    services_.Random.Randomize();
    // The parked position is also the stop mark of TimerScoreTimer, which switches itself off once
    // the pop-up is at or above it. The font size is set along with it because each step of the
    // flight may shrink it by 2 points.
    VisaPoint.SetTop(kPopupParkedTop);
    VisaPoint.SetFontPoints(kPopupPoints);
    tk::Picture* const pieceCells[5] = {&f1, &f2, &f3, &f4, &f5};
    for (std::size_t k = 0; k < 5; ++k) {
        field_.Piece[k].Image = pieceCells[k];
        // A piece's square leaves out its see-through colour, so what lies behind it shows there.
        pieceCells[k]->SetTransparent(true);
    }
    SetUpGrid();
}

// Ties each grid cell to the picture of the same number; both count from 1. Every picture gets
// tile b1 and its place on the playfield, but stays hidden.
void TMainForm::SetUpGrid() {
    for (int n = 1; n <= CellCount; ++n) {
        TGridCell& cell = field_.Grid(n);
        cell.Image = &Cell(n);
        cell.Image->AssignPicture(*b[1]);
        cell.Image->Hide();
        PlaceAtCell(*cell.Image, n);
    }
}

void TMainForm::FormActivate() {
    // An empty soundLibraryAhead_ means nobody has read the library ahead, so the file is read
    // here. Either way DGCSoundLib1 is filled, and a returned text means failure.
    const std::optional<std::string> failure =
        soundLibraryAhead_ ? soundLibraryAhead_(DGCSoundLib1)
                           : DGCSoundLib1.LoadFromFile(services_.SoundLibrary);
    // After a failed load the audio is never handed the library. Both failures end in the same
    // message and close the window before any game state is reset.
    if (failure || !DGCAudio1.SetSoundLibrary(DGCSoundLib1)) {
        window.ShowMessage("SFX-error. Reinstall Plimbo");
        window.Close();
        return;
    }
    window.SetColour(tk::kBlack);
    // The library has to be set by now: if maximising reports a new size, FormResize centres the
    // panels and starts the menu music only when the audio is ready.
    window.Maximise();
    ResetGame();
    // The menu is showing, so the game timer must be off after the reset; GameRunning reads this
    // timer to tell whether a game is under way.
    TimerSpel.Disable();
}

void TMainForm::ResetGame() {
    SetPaused(field_, false);
    ResetGameVariables(field_);
    window.FocusWindow();
    field_.SpawnPending = true;
    // Clearing comes before the rubble, or it would wipe the rubble out. TimerCool starts enabled,
    // so a reset made while it still runs leaves the grid empty.
    ClearGrid(field_);
    // The attract animation owns the playfield while it runs: no rubble then.
    if (!TimerCool.Enabled()) LayRubble(field_);
}

// The marker has no variable of its own: the white label is the state, shared with TimerHighTimer.
// On a newly built form the result is 9.
int TMainForm::MarkerPlace() const {
    for (int place = 1; place <= kPlaces; ++place) {
        if (PlaceLabel(place).GetFont().colour == tk::kWhite) return place;
    }
    return 0;
}

}  // namespace plimbo
