#!/usr/bin/env bash
# The real game played with a game pad, on a bare X server (Xvfb, no window manager) at
# 1024 x 768: SDL's virtual pad, through SDL's game controller layer and the game's own event
# loop (plimbo-pad-play runs the game as its program does). Plugged in before the start, Y
# shows the high-score table and A presses its OK; Start begins a game and pauses and resumes
# it; the pad pulled out pauses the game, and plugged in again plays on; Back returns to the
# menu. The D-pad held down drops the pieces fast to a game over, and no repeat of it reaches
# the name box; there the initials are made with the D-pad and the stick (its dead zone, a
# held direction's repeat, moving on and going back) and Start enters them. A third game is
# ended by the drop hammered on the D-pad, a tap every 200 ms until half a second after the
# name box opens, which opens empty all the same; the desktop's repeat turned off while the
# game is in the background holds once it has the focus back, and the stick pushed on the
# diagonal moves on without stepping the letter too. Back ends the game within a second (the
# time is told; the game aims at 150 ms). The table is saved with the names, and a second
# run, with a pad plugged in during it, shows them loaded back and Esc ends it as quickly.
#
#   e2e_pad.sh PAD_PLAY SOUND_LIBRARY ARTWORK_FOLDER [SCREENSHOT_FOLDER]
#
# ARTWORK_FOLDER holds the build's renderings (1x/*.png). Needs Xvfb, xdotool, xwd and xlogo
# (x11-apps), xset (x11-xserver-utils) and ImageMagick. The screenshots are left in SCREENSHOT_FOLDER (default: the current folder).
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
art=$(realpath "$3")
shots=${4:-$PWD}
mkdir -p "$shots"
s=1

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
needs Xvfb xdotool xwd xlogo xset convert compare
plimbo_work_folder
plimbo_start_xvfb "$work" 1024x768 -noreset || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
mkdir -p "$work/run/dat"
cp "$library" "$work/run/dat/plimbo.sdl"
# The pad's lines go to the game through a pipe that stays open between its runs.
mkfifo "$work/pad"
exec 4<>"$work/pad"
pad() { echo "$*" >&4; }

# Starts the game in the working folder (no table: the first result takes place 1).
play() {
    (cd "$work/run" && exec env SDL_AUDIODRIVER=dummy "$game" "$@" <"$work/pad") \
        >"$work/game.log" 2>&1 &
    game_pid=$!
    within 30 find_window || fail "no window named Plimbo within 30 s"
}
menu_shows() { until_shows "$1" 0 0 1024 768 menu 0 0; }
# The high-score panel's marble top over the playfield's place.
panel_shows() { until_shows "$1" 292 104 440 86 high-score-panel 0 0; }
# The white notice "Pause (P)" at 120, 400, partly under the side panel.
pause_pixels() { count "$1" 120 400 80 24 'r==1&&g==1&&b==1'; }
paused() { shot "$1" && (($(pause_pixels "$1") > 20)); }
running() { shot "$1" && (($(pause_pixels "$1") == 0)); }
# The first row of the high-score list, 170 x 16 at 436, 218: the place numbers beside it
# change as the marker walks, the row does not.
first_row() { convert "$shots/$1.png" -crop 170x16+436+218 +repage "$work/$2.png"; }
# Milliseconds from now until the game's process has ended, polled every 10 ms, at most 20 s.
millis() { echo $(($(date +%s%N) / 1000000)); }
quit_after() {
    local from=$1
    for ((k = 0; k < 2000; ++k)); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.01
    done
    echo $(($(millis) - from))
}
# The game ends within a second of the key, or the pad's button, pressed at FROM: the time in
# the variable VAR, checked with room for a busy machine (it takes some 60-80 ms on an idle
# one, with a pad or without). Usage: ends_quickly VAR HOW FROM
ends_quickly() {
    local took
    took=$(quit_after "$3")
    ((took <= 1000)) || fail "the game took $took ms to end after $2 with a pad plugged in"
    ends_well "the game" "$2"
    printf -v "$1" %s "$took"
}

# --- The menu and a game, with the pad plugged in before the start -------------------------
play --plugged
within 20 menu_shows menu || fail "the menu is not the menu picture"
pad tap y
within 20 panel_shows scores || fail "Y did not show the high-score table"
pad tap a
within 20 menu_shows menu-again || fail "A did not press the table's OK"

pad tap start
within 20 until_shows ! game 0 0 1024 768 menu 0 0 || fail "Start did not begin a game"
pad tap start
within 20 paused paused || fail "Start in a game did not pause it"
pad tap start
within 20 running resumed || fail "Start did not resume the game"

# Pulled out mid-game, the pad pauses the game as leaving the window does; plugged in again,
# its Start resumes.
pad unplug
within 20 paused unplugged || fail "pulling the pad out did not pause the game"
pad plug
pad tap start
within 20 running plugged-again || fail "the pad plugged in again did not resume the game"

pad tap back
within 20 menu_shows menu-after-back || fail "Back in a game did not return to the menu"

# --- Game over with the D-pad held down ------------------------------------------------------
pad tap start
within 20 until_shows ! second-game 0 0 1024 768 menu 0 0 || fail "Start did not begin a second game"
pad press down
within 120 panel_shows game-over || fail "no game over within two minutes of the D-pad held down"
# Held on into the name box, the D-pad's repeats do not step its letter.
sleep 1
pad release down
shot name-box
first_row name-box dotted

# --- Initials ---------------------------------------------------------------------------------
pad stick Y -12000  # inside the dead zone: nothing
pad sleep 300
pad stick Y 0
pad tap up          # A
pad tap up          # B
pad stick Y -30000  # past the dead zone: C
pad sleep 150
pad stick Y 0
pad tap right       # a blank after the C
pad tap up          # the blank an A
pad tap left        # back to the C: the A is gone
pad tap right       # a blank again
pad press down      # the blank held down: Z, Y, X ... as a held key repeats
pad sleep 1000
pad release down
pad tap start       # Enter
saved() { grep -qE ' P C[A-Y].?$' "$work/run/highscr.qwe" 2>/dev/null; }
within 20 saved ||
    fail "the initials were not saved as C and a letter stepped more than once down from the blank: $(cat "$work/run/highscr.qwe" 2>&1)"
grep -qE ' P [^C.]' "$work/run/highscr.qwe" && fail "a name other than the pad's: $(cat "$work/run/highscr.qwe")"
within 20 shot entered
first_row entered entered
[[ $(compare -metric AE "$work/entered.png" "$work/dotted.png" null: 2>&1 || true) != 0 ]] ||
    fail "the first row of the list did not change with the entry"
pad tap a
within 20 menu_shows menu-after-game || fail "A did not press OK after the entry"

# --- Game over under the drop hammered, the repeat read again with the focus, a diagonal -----
pad tap start
within 20 until_shows ! third-game 0 0 1024 768 menu 0 0 || fail "Start did not begin a third game"
pad hammer down
within 180 panel_shows hammered || fail "no game over within three minutes of the drop hammered"
# The desktop's repeat turned off while another window has the focus.
xlogo -geometry 100x100+0+0 &
logo_pid=$!
logo=
within 20 eval 'logo=$(xdotool search --onlyvisible --name "^xlogo$" 2>/dev/null | head -1) && [[ -n $logo ]]' ||
    fail "xlogo did not show"
xset r off
xdotool windowfocus --sync "$logo"
xdotool windowfocus --sync "$window"
kill "$logo_pid"
wait "$logo_pid" 2>/dev/null || true
pad sleep 2500      # the name box, back in view, first waits a moment
pad press down      # the empty name box held down: Z, and no repeat
pad sleep 1000
pad release down
pad stick XY 20000 20000  # on the diagonal, sideways first: a blank after the Z, no step down
pad stick XY 0 0
pad tap start
# The table's rows end in CR LF.
hammered_name() { grep -qE $' P Z ?\r?$' "$work/run/highscr.qwe" 2>/dev/null; }
within 20 hammered_name ||
    fail "the third name is not a lone Z (a letter typed by the hammered drop, a repeat" \
        "though the desktop's is off, or the diagonal stepping the letter too): $(cat "$work/run/highscr.qwe" 2>&1)"
within 20 shot entered-third
first_row entered-third entered
pad tap a
within 20 menu_shows menu-after-third || fail "A did not press OK after the third entry"
sleep 0.3
from=$(millis)
pad tap back
ends_quickly back_took "Back on the menu" "$from"

# --- A second run: the pad plugged in during it, the entry loaded back ------------------------
play
within 20 menu_shows second-run || fail "the second run shows no menu"
pad plug
pad tap y
within 20 panel_shows loaded || fail "Y on a pad plugged in during the run did not show the table"
first_row loaded loaded
differing=$(compare -metric AE "$work/loaded.png" "$work/entered.png" null: 2>&1 || true)
[[ $differing == 0 ]] || fail "the first row loaded back differs from the one entered ($differing pixels)"
pad tap a
within 20 menu_shows second-run-menu || fail "A did not press OK in the second run"
from=$(millis)
xdotool key Escape
ends_quickly esc_took "Esc on the menu" "$from"

echo "PASS: with a pad, Y showed the table and A pressed OK, Start began, paused and resumed a" \
    "game, pulling the pad out paused it and plugged in again it played on, Back returned to" \
    "the menu; the D-pad held down ended a game without stepping the name box, the initials" \
    "made with the D-pad and the stick were saved; the drop hammered ended a game with the" \
    "name box left empty, the repeat turned off held once the focus was back, the diagonal" \
    "moved on only; all were loaded back in a second run. The game ended $back_took ms after" \
    "Back and $esc_took ms after Esc, a pad plugged in"
