// A started game on an empty playfield, with helpers to lay blocks and a piece exactly
// where a test needs them. Draws are scripted: each helper appends the draws it causes.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "controls/commands.h"
#include "rules/fall.h"
#include "rules/spawn.h"
#include "support/form_fixture.h"

namespace plimbo::testing {

class BoardFixture : public FormFixture {
  public:
    // Start (F1's handler) with rubble draws of 7: every rubble cell stays empty. The first
    // piece would be a bonus piece; tests lay their own.
    BoardFixture() {
        // Draws and cues also go, in the order they happen, into one list.
        random.onDraw = [this](int n, int result) {
            draws.push_back({n, result});
            events.push_back("draw " + std::to_string(n));
        };
        audio.onCue = [this](std::string_view op, int sound) {
            cues.push_back(std::string(op) + " " + std::to_string(sound));
            events.push_back(cues.back());
        };
        StartUp();
        for (int n = 501; n <= CellCount; ++n)
            random.Append(7);
        form.ImageStartClick();
        Forget();
    }

    void Forget() {
        ClearRecords();
        events.clear();
    }

    TPlayfield& Field() { return form.Playfield(); }

    // A settled block in cell n; it looks like its kind (a plain block like b4).
    void Put(int n, TSpecialKind kind = skNone) {
        TGridCell& cell = Field().Grid(n);
        const tk::Picture* look = Field().Store.ForSpecial(kind);
        cell.Image->AssignPicture(look != nullptr ? *look : *form.b[4]);
        cell.Special = kind;
        cell.Image->Show();
    }
    // Every cell of the row except the given columns.
    void FillRow(int row, std::initializer_list<int> gaps = {}, TSpecialKind kind = skNone) {
        for (int column = 0; column < GridColumns; ++column) {
            if (std::find(gaps.begin(), gaps.end(), column) == gaps.end())
                Put(CellNumber(row, column), kind);
        }
    }

    // The piece of this code as a spawn lays it, all blocks plain (five draws of 0), moved
    // down `rows` rows and sideways `columns` columns (ShiftPiece, so walls and blocks
    // count). Bonus mode is on exactly for the bonus piece; no spawn is pending.
    void Lay(int code, int rows = 0, int columns = 0) {
        for (int k = 0; k < 5; ++k)
            random.Append(0);
        LayOutShape(Field(), code);
        Field().BonusMode = code == 0;
        Field().SpawnPending = false;
        for (int r = 0; r < rows; ++r)
            MovePieceDown(Field());
        for (int c = 0; c < (columns < 0 ? -columns : columns); ++c)
            ShiftPiece(Field(), columns < 0 ? TShift::Left : TShift::Right);
        Forget();
    }

    // The next `ticks` ticks' wandering draws are all 0: no block wanders.
    void StillWander(int ticks = 1) {
        for (int k = 0; k < ticks * (CellCount - 1); ++k)
            random.Append(0);
    }
    // One tick of the game timer whose blocks do not wander.
    void StillTick() {
        StillWander();
        form.TimerSpelTimer();
    }

    // The cell numbers of the shown piece cells, -1 for a hidden one.
    std::vector<int> ShownCells() {
        std::vector<int> cells;
        for (const TPieceCell& cell : Field().Piece)
            cells.push_back(cell.Image->Visible() ? cell.Cell : -1);
        return cells;
    }
    int Count(const std::string& cue) const {
        return static_cast<int>(std::count(cues.begin(), cues.end(), cue));
    }

    std::vector<std::string> events;  // "draw n" and the cues, interleaved
};

}  // namespace plimbo::testing
