// Turning the falling piece by a hand-made table of orientations.
#pragma once

#include <array>
#include <optional>

#include "rules/playfield.h"

namespace plimbo {

struct TCellMove {
    int Rows;
    int Columns;
};

// One turn: the next code, the gate that lets the piece's position through, and the move of
// each piece cell that the code shows.
struct TRotation {
    int Code;
    int Next;
    int LeftCell;  // the gate's Left range applies to this piece cell, -1 for none
    int LeftMin;   // pixels
    int LeftMax;
    int MinCell;  // the gate's cell-number bound applies to this piece cell, -1 for none
    int MinCellNumber;
    std::array<std::optional<TCellMove>, 5> Moves;
};

// The turns of every code that turns (no row for 0, 40, 50 and 60).
const std::array<TRotation, 26>& RotationTable();
const TRotation* FindRotation(int code);

// Turns the piece to its next orientation when the gate allows it and every destination is
// inside the playfield and free; otherwise nothing happens.
void RotatePiece(TPlayfield& field);

}  // namespace plimbo
