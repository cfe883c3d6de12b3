// The player's commands on the falling piece: shifts, fast drop and pause.
#pragma once

#include "rules/playfield.h"

namespace plimbo {

inline constexpr int kKeyP = 80;  // the pause key's code, with or without Shift

enum class TShift { Left = -1, Right = +1 };

// One column sideways unless a shown block is at the wall or beside a settled block.
void ShiftPiece(TPlayfield& field, TShift direction);
void StartFastDrop(TPlayfield& field);
void EndFastDrop(TPlayfield& field);
// Pauses a running game or resumes a paused one.
void TogglePause(TPlayfield& field);
// The pausing half of TogglePause alone: a game under way that is not paused pauses.
void PauseGame(TPlayfield& field);

}  // namespace plimbo
