// The playfield model: 616 grid cells, the five cells of the falling piece, the game
// variables, the state of play, and the components that show them. A cell is occupied
// exactly when its picture is shown; a piece cell's position is its picture's position. The
// score, the level, the pause and the state of play are plain fields here: the labels, the
// pause notice and the game timer follow them, and nothing reads them back from there.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <span>

#include "rules/constants.h"
#include "toolkit/component.h"
#include "toolkit/timer.h"

namespace plimbo {

class TDGCAudio;
class TRandom;

inline constexpr int GridColumns = 22;                          // columns 0 ... 21 from the left
inline constexpr int GridRows = 28;                             // rows 0 ... 27 from the top
inline constexpr int CellCount = 616;                           // cell numbers 1 ... 616
inline constexpr int CellSize = 20;                             // pixels
inline constexpr int kPlayfieldWidth = GridColumns * CellSize;  // 440 pixels
inline constexpr int kPlayfieldHeight = GridRows * CellSize;    // 560 pixels

constexpr int CellNumber(int row, int column) {
    return row * GridColumns + column + 1;
}
constexpr int RowOf(int cell) {
    return (cell - 1) / GridColumns;
}
constexpr int ColumnOf(int cell) {
    return (cell - 1) % GridColumns;
}
constexpr bool IsGridCell(int cell) {
    return cell >= 1 && cell <= CellCount;
}

// The kind of a block, a 32-bit integer as stored.
enum TSpecialKind : std::int32_t { skNone = 0, skS = 1, skC = 2, skB = 3, skHV = 4, skUN = 5 };

struct TGridCell {
    tk::Picture* Image = nullptr;   // shown = occupied by a settled block
    TSpecialKind Special = skNone;  // meaningful only while Image is shown
};

struct TPieceCell {
    int Shape = 0;                  // shape code; only Piece[0].Shape is read after a spawn
    int Cell = 0;                   // cell number; never used to address the grid while hidden
    tk::Picture* Image = nullptr;   // f1 ... f5; shown = one of the piece's blocks
    TSpecialKind Special = skNone;  // the kind the block gets when it settles
};

// The hidden picture components whose bitmaps blocks take.
struct TPictureStore {
    std::array<tk::Picture*, 12> b{};  // b0 ... b11, one per shape kind
    tk::Picture* ImgS = nullptr;
    tk::Picture* ImgC = nullptr;
    tk::Picture* ImgB = nullptr;
    tk::Picture* IMGHV = nullptr;
    tk::Picture* IMGUN = nullptr;
    tk::Picture* Imgsmallblock = nullptr;

    // The look of a special block; none for skNone.
    const tk::Picture* ForSpecial(TSpecialKind kind) const;
};

// Whether a game runs, and how its piece falls. The game timer's interval follows it: the
// no-game interval, the drop interval (at most kBonusInterval while a bonus piece falls) or
// the fast drop's.
enum class TPlayState { NoGame, Falling, FastDrop };

// Everything the game rules read and write. The window owns the components; this holds
// the game variables and the wiring to those components.
struct TPlayfield {
    std::array<TGridCell, CellCount> Cells{};
    std::array<TPieceCell, 5> Piece{};

    bool SpawnPending = false;              // the next tick spawns a new piece
    bool BonusMode = false;                 // a bonus piece is in play, or the next spawn makes one
    int DropInterval = kStartDropInterval;  // milliseconds: the normal tick interval
    int NextShape = kFirstNextShape;        // the kind the next normal spawn brings

    // Changed only through SetPlayState, SetPaused, SetScore, SetLevel and AwardPoints,
    // which keep the game timer and the labels in step.
    TPlayState Play = TPlayState::NoGame;
    bool Paused = false;  // Labelpause shows; a quit to the menu leaves it so until the next start
    int Score = 0;        // Point shows it
    int Level = 1;        // LevelText shows it

    // Wiring, set once by the window.
    tk::Label* Point = nullptr;       // shows Score
    tk::Label* LevelText = nullptr;   // shows Level
    tk::Label* Labelpause = nullptr;  // shown while Paused
    tk::Label* VisaPoint = nullptr;   // the score pop-up
    tk::Picture* imgbonus = nullptr;
    std::array<tk::Picture*, 5> Preview{};  // s1 ... s5
    tk::Timer* TimerSpel = nullptr;
    tk::Timer* TimerScore = nullptr;
    tk::Timer* TimerStartMusic = nullptr;
    tk::Timer* TimerBonusup = nullptr;
    tk::Timer* Timerbonusdown = nullptr;
    TPictureStore Store;
    TRandom* Rng = nullptr;
    TDGCAudio* Audio = nullptr;
    std::function<void()> EndGame;  // the high-score panel's part of game over

    // Grid cell n, 1 ... 616. Every rule addresses the grid through here.
    TGridCell& Grid(int n) {
        assert(IsGridCell(n) && "grid cell outside 1 ... 616: test the row or column first");
        return Cells[static_cast<std::size_t>(n - 1)];
    }
    const TGridCell& Grid(int n) const {
        assert(IsGridCell(n) && "grid cell outside 1 ... 616: test the row or column first");
        return Cells[static_cast<std::size_t>(n - 1)];
    }
    bool Occupied(int n) const { return Grid(n).Image->Visible(); }

    int Random(int n);
    void RandomFill(int n, std::span<int> out);
};

// The state of play, with the game timer's interval that goes with it.
void SetPlayState(TPlayfield& field, TPlayState state);
// Ends the game under way, if any: the game timer stops at its no-game interval and the
// game music with it.
void StopPlay(TPlayfield& field);
// The pause, with its notice.
void SetPaused(TPlayfield& field, bool paused);
// The score and the level, with the labels that show them.
void SetScore(TPlayfield& field, int score);
void SetLevel(TPlayfield& field, int level);

// Adds to the score and starts the score pop-up at (left, top) in playfield pixels.
void AwardPoints(TPlayfield& field, int amount, int left, int top);

// Moves a settled block from one cell to another (the source keeps no kind).
void MoveBlock(TPlayfield& field, int from, int to);

// Places a picture at a cell's pixel position in the playfield.
void PlaceAtCell(tk::Picture& picture, int cell);

}  // namespace plimbo
