#!/usr/bin/env bash
# What a player hears of a held key, timed: the real game under a virtual X display with SDL's
# disk audio driver in real time (15 ms buffers), the X server repeating a held Left or Right
# 40 times a second. Each shift's tick is heard 25 ms after the one before, as the keys came,
# not on the buffers' grid (which gave 15 and 30 ms at these buffers, 23.2 and 46.4 at
# buffers of 1024 frames): the gaps, but the tenth at either end, spread by at most 4 ms.
# Run alone (RUN_SERIAL): on cores kept busy by other tests, the game and the disk driver's
# thread wake late and the gaps spread with them.
#
#   audio_pace_e2e.sh GAME SOUND_LIBRARY AUDIO_CHECK
#
# Needs Xvfb, xdotool and xset.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
check=$(realpath "$3")

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
needs Xvfb xdotool xset
plimbo_work_folder

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
mkdir -p "$work/run/dat"
cp "$library" "$work/run/dat/plimbo.sdl"

# Esc twice (a game, then the menu) ends the game; it must end with status 0.
quit_game() {
    xdotool key Escape
    sleep 0.3
    kill -0 "$game_pid" 2>/dev/null && xdotool key Escape
    ends_well
}

echo "== A held shift, at the X server's repeat of 40 a second"
# After the start fanfare, the piece is held to one wall and then the other: each hold shifts
# it some eight times 25 ms apart, with nothing else sounding.
xset r rate 250 40
run_game "$work/run" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/held.raw" SDL_DISKAUDIODELAY=15
within 30 find_window || fail "no window named Plimbo within 30 s"
xdotool key F1
sleep 2.2
for _ in 1 2 3; do
    for key in Left Right; do
        xdotool keydown "$key"
        sleep 0.55
        xdotool keyup "$key"
        sleep 0.05
    done
done
quit_game
"$check" intervals "$work/held.raw" "$library" 7 25 20 4 ||
    fail "a held shift was not heard at the pace of its keys"

echo "PASS: a held shift was heard at the pace of its keys"
