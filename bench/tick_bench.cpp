// One tick of the game timer on a playfield three-quarters full, with 40 wandering blocks
// and the piece falling. Goal: under 5 microseconds a tick.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "rules/fall.h"
#include "rules/random.h"
#include "rules/spawn.h"
#include "sound/audio.h"
#include "support/memory_file_layer.h"
#include "ui/main_form.h"

namespace plimbo {
namespace {

// Random: the game's generator (TClockRandom) or the simulator's (TTapeRandom, no tape).
template <class Random>
struct TickBoard {
    Random random;
    TRecordingAudio audio;
    TMemoryFileLayer files;
    TMainForm form{{random, audio, files}};

    void Put(int n, TSpecialKind kind) {
        TGridCell& cell = form.Playfield().Grid(n);
        const tk::Picture* look = form.Playfield().Store.ForSpecial(kind);
        cell.Image->AssignPicture(look != nullptr ? *look : *form.b[4]);
        cell.Special = kind;
        cell.Image->Show();
    }

    // Row 6 is a full row of S blocks that no wandering block passes; rows 7 ... 27 hold 440
    // blocks around 22 holes, 20 HV blocks beside holes and 20 UN blocks above them. With
    // row 6 that makes 462 of the 616 cells, three quarters.
    TickBoard() {
        form.ResetGame();  // the attract timer is on: an empty playfield, no rubble
        TPlayfield& field = form.Playfield();
        for (int column = 0; column < GridColumns; ++column)
            Put(CellNumber(6, column), skS);
        std::vector<int> holes;
        for (int row = 7; row < GridRows; ++row)
            holes.push_back(CellNumber(row, (row * 7) % GridColumns));
        holes.push_back(CellNumber(27, 20));
        for (int n = CellNumber(7, 0); n <= CellCount; ++n) {
            if (std::find(holes.begin(), holes.end(), n) == holes.end()) Put(n, skNone);
        }
        int hv = 0;
        int un = 0;
        for (int hole : holes) {
            if (ColumnOf(hole) > 0 && hv < 20 && field.Grid(hole - 1).Special == skNone) {
                Put(hole - 1, skHV);
                ++hv;
            }
            if (RowOf(hole) > 7 && un < 20 && field.Grid(hole - GridColumns).Special == skNone) {
                Put(hole - GridColumns, skUN);
                ++un;
            }
        }
        for (int n = CellNumber(8, 0); hv < 20 || un < 20; n += 5) {  // the rest in the pile
            if (!field.Occupied(n) || field.Grid(n).Special != skNone) continue;
            Put(n, hv < 20 ? skHV : skUN);
            ++(hv < 20 ? hv : un);
        }
        field.BonusMode = false;
        field.SpawnPending = false;
        LayOutShape(field, 20);  // rows 0 and 1
        form.TimerSpel.SetInterval(field.DropInterval);
        form.TimerSpel.Enable();
    }

    // The piece falls in rows 0 ... 5 above the S row: lift it back before it lands.
    void KeepFalling() {
        TPlayfield& field = form.Playfield();
        if (field.Piece[1].Image->Top() < 4 * CellSize) return;
        for (TPieceCell& cell : field.Piece) {
            cell.Cell -= 3 * GridColumns;
            cell.Image->SetTop(cell.Image->Top() - 3 * CellSize);
        }
    }
};

template <class Random>
void BM_GameTick(benchmark::State& state) {
    TickBoard<Random> board;
    for (auto _ : state) {
        board.form.window.Drawn();  // a frame is drawn between two ticks
        board.form.TimerSpelTimer();
        board.KeepFalling();
    }
    const TPlayfield& field = board.form.Playfield();
    int wanderers = 0;
    int shown = 0;
    for (int n = 1; n <= CellCount; ++n) {
        if (!field.Occupied(n)) continue;
        ++shown;
        if (field.Grid(n).Special == skHV || field.Grid(n).Special == skUN) ++wanderers;
    }
    if (field.SpawnPending || shown != 462 || wanderers != 40) {
        state.SkipWithError("the board changed: the piece landed or blocks were lost");
    }
    state.counters["blocks"] = shown;
    state.counters["wanderers"] = wanderers;
}
BENCHMARK(BM_GameTick<TClockRandom>);
BENCHMARK(BM_GameTick<TTapeRandom>);

}  // namespace
}  // namespace plimbo
