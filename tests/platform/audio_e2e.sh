#!/usr/bin/env bash
# What a player hears, end to end: the real game under a virtual X display with SDL's disk
# audio driver, which writes the mixed output to a file.
#   - A minute of the menu holds the menu music: the first sound heard is the first second of
#     sound 10 as the game converts it, sample for sample, and it is heard again after its end.
#   - A minute of play with bursts of keys that start many cues at once (shift, turn, fast
#     drop, landings, rows) never passes -1 dBTP (its true peak, as a loudness meter finds it),
#     and none of its moments is more than 1 LU louder than a row chime at its loudest.
#   - F1 in the loud part of the menu music fades it out: no step larger than its own.
# (The library changed on disk while the music plays: e2e_library_changes.sh.)
# For the menu music, heard sample for sample, the disk driver plays in real time, as a sound
# card does: the feeder then has the quarter of a second it is made for to read ahead. For the
# minute of play, which holds for silence as well, it runs about five times faster
# (SDL_DISKAUDIODELAY), so that it takes some 12 seconds; the game's timers keep the real clock.
# (Five times faster left the feeder a twentieth of a second: at the start of the game on two
# busy cores, it was late once in some twenty runs, and 0.15 s of the music went silent.)
#
#   audio_e2e.sh GAME SOUND_LIBRARY AUDIO_CHECK
#
# Needs Xvfb and xdotool.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
check=$(realpath "$3")

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
needs Xvfb xdotool
plimbo_work_folder

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
mkdir -p "$work/run/dat"
cp "$library" "$work/run/dat/plimbo.sdl"

readonly bytes_per_second=$((44100 * 2 * 2))

# Starts the game writing its sound to $1 and waits for its window. The disk driver waits $2
# ms after each buffer of 662 frames (default 3; 15 is real time).
start_game() {
    run_game "$work/run" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1" SDL_DISKAUDIODELAY="${2:-3}"
    within 30 find_window || fail "no window named Plimbo within 30 s"
}

bytes() { stat -c %s "$1" 2>/dev/null || echo 0; }

# Esc twice (a game, then the menu) ends the game; it must end with status 0.
quit_game() {
    xdotool key Escape
    sleep 0.3
    kill -0 "$game_pid" 2>/dev/null && xdotool key Escape
    ends_well
}

# Waits, doing $2 in between, until file $1 has grown by a minute of sound from $3 bytes: some
# 12 s, or 60 in real time; 120 at most (a busy machine slows the disk driver's thread too).
for_a_minute() {
    local file=$1 action=$2 from=$3 end=$((SECONDS + 120))
    until (($(bytes "$file") >= from + 60 * bytes_per_second)); do
        ((SECONDS < end)) || fail "less than a minute of sound after 120 s: $(bytes "$file") bytes"
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        $action
    done
}

echo "== A minute of the menu"
start_game "$work/menu.raw" 15
for_a_minute "$work/menu.raw" "sleep 0.2" 0
quit_game
"$check" music "$work/menu.raw" "$library" 10 || fail "the menu music is not what was heard"

echo "== A minute of play"
start_game "$work/play.raw"
xdotool key F1
started=$(bytes "$work/play.raw")
# Each burst reaches the game at once, so its cues start together: the shift and the turn,
# then a fast drop whose landing follows; now and then a row.
burst() {
    xdotool key --delay 0 Left Up Right Down
    sleep 0.15
    xdotool key --delay 0 Right Up Left
    sleep 0.15
}
for_a_minute "$work/play.raw" burst "$started"
quit_game
"$check" peaks "$work/play.raw" || fail "the mix of a minute of play passed its ceiling"
# Its rows: no moment louder than a row chime's loudest by more than 1 LU.
"$check" momentary "$work/play.raw" "$library" 1 || fail "a moment of play stepped on the rewards"

echo "== F1 in the loud part of the menu music"
# In real time: 4.1 s of the music are heard, where it swells to its loudest in its first
# seconds (peaks of -14 dBFS); the game started by F1 then stops it (and starts the fanfare):
# faded out, not cut. The game's first piece lands on the fanfare, which the landing and the
# row chime give way to: no moment louder than a row chime's loudest by more than 1 LU.
start_game "$work/f1.raw" 15
until (($(bytes "$work/f1.raw") >= bytes_per_second * 41 / 10)); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
done
xdotool key F1
sleep 2.5
quit_game
"$check" cut "$work/f1.raw" "$library" 10 2 || fail "F1 cut the menu music with a click"
"$check" momentary "$work/f1.raw" "$library" 1 || fail "the game's start stepped on the rewards"

echo "PASS: a minute of the menu played the menu music as made, twice; a minute of play with" \
    "overlapping cues stayed under -1 dBTP and under the rewards; F1 faded the menu music out"
