// The game's numbers that more than one step of it needs, each with its reason and unit.
// The playfield's own dimensions (GridColumns, CellSize ...) are in rules/playfield.h.
#pragma once

namespace plimbo {

// The game timer, TimerSpel: its interval is the time a piece takes to fall one row.
inline constexpr int kStartDropInterval = 350;  // milliseconds a row at level 1
inline constexpr int kDropIntervalStep = 15;    // milliseconds shorter per cleared row ...
inline constexpr int kStepWhileAbove = 40;      // ... while longer than this: 35 ms at the least
inline constexpr int kBonusInterval = 200;  // milliseconds: a bonus piece falls at least this fast
inline constexpr int kFastDropInterval = 51;  // milliseconds a row while Down drops the piece
// The timer's interval while no game runs, in milliseconds.
inline constexpr int kNoGameInterval = 1000;

// The first normal piece of a game: a single block.
inline constexpr int kFirstNextShape = 50;  // shape code

// The score pop-up, VisaPoint, in playfield pixels.
inline constexpr int kPopupParkedTop = -40;     // pixels: above the playfield, out of view, at rest
inline constexpr int kPopupRise = 70;           // pixels up per tick of TimerScore
inline constexpr int kPopupPoints = 20;         // points: its font size when it starts ...
inline constexpr int kPopupSmallestPoints = 8;  // ... shrinking by 2 a tick down to this

// The bonus banner, imgbonus, rolled out and back in by TimerBonusup and Timerbonusdown.
inline constexpr int kBannerHeight = 100;  // pixels, fully rolled out
inline constexpr int kBannerStep = 10;     // pixels a tick, either way

// The menu music after a game over: TimerStartMusic's wait for the tune to end.
inline constexpr int kMusicAfterGameOver = 50000;  // milliseconds

}  // namespace plimbo
