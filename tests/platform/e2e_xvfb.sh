#!/usr/bin/env bash
# The real game in a real window on a bare X server (Xvfb, no window manager): the window
# must cover the 1024 x 768 screen and show the menu, F2 must open the high-score panel and
# Enter close it (so keys reach the window), and Esc must end the game with status 0.
#
#   e2e_xvfb.sh GAME SOUND_LIBRARY [SCREENSHOT_FOLDER]
#
# Needs Xvfb, xdotool, xwd (x11-apps) and convert (imagemagick). The screenshots are left in
# SCREENSHOT_FOLDER (default: the current folder) for people to look at.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
shots=${3:-$PWD}
mkdir -p "$shots"

for tool in Xvfb xdotool xwd convert; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
plimbo_work_folder

fail() {
    echo "FAIL: $*" >&2
    if [[ -s $work/game.log ]]; then
        echo "--- the game's output:" >&2
        cat "$work/game.log" >&2
    fi
    exit 1
}

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# A fresh working folder holding only the sound library; no sound card needed.
mkdir -p "$work/run/dat"
cp "$library" "$work/run/dat/plimbo.sdl"
# In a sanitizer build, leaks inside the system libraries are not the game's.
suppressions=$(dirname "$(realpath "$0")")/lsan.supp
(cd "$work/run" && SDL_AUDIODRIVER=dummy \
    LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    exec "$game") >"$work/game.log" 2>&1 &
game_pid=$!

# Polls a test for up to $1 seconds.
within() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < end)) || return 1
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        sleep 0.1
    done
}

window=
find_window() { window=$(xdotool search --name '^Plimbo$' 2>/dev/null | head -1) && [[ -n $window ]]; }
within 10 find_window || fail "no window named Plimbo within 10 s"

geometry=
covers_screen() {
    geometry=$(xdotool getwindowgeometry "$window")
    [[ $geometry == *"Position: 0,0"* && $geometry == *"Geometry: 1024x768"* ]]
}
within 5 covers_screen || fail "the window does not cover the screen: $geometry"

shot() { xwd -root -silent | convert xwd:- "png:$shots/$1.png"; }
# The colour of one pixel of a screenshot as RRGGBB.
pixel() {
    convert "$shots/$1.png" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1 | tr -d '#' | tr a-f A-F
}
# Takes screenshots until pixel ($2, $3) has colour $4.
shows() {
    local name=$1 x=$2 y=$3 colour=$4
    shot "$name" && [[ $(pixel "$name" "$x" "$y") == "$colour" ]]
}
expect() {
    local name=$1 x=$2 y=$3 colour=$4 what=$5
    local seen
    seen=$(pixel "$name" "$x" "$y")
    [[ $seen == "$colour" ]] || fail "$what: pixel ($x, $y) of $name.png is $seen, not $colour"
}

# The menu picture (sky blue 120,180,230 inside a dark blue frame 20,40,120) covers the screen.
menu=78B4E6
frame=142878
within 5 shows menu 512 384 $menu || fail "no menu picture in the middle of the screen"
expect menu 1 1 $frame "the menu picture's frame at the top-left corner"
expect menu 1022 766 $frame "the menu picture's frame at the bottom-right corner"
expect menu 100 600 $menu "the menu picture"

# F2 on the menu shows the high-score panel (440 x 560 at 292, 104): a grey frame around black.
xdotool key F2
within 5 shows scores 294 106 808080 || fail "F2 did not show the high-score panel"
expect scores 512 140 000000 "the high-score panel's black field"
expect scores 290 384 $menu "the menu left of the high-score panel"

# Enter clicks the focused OK button: the panel goes.
xdotool key Return
within 5 shows back 294 106 $menu || fail "Enter did not close the high-score panel"

# Again, and a mouse click on the OK button (123 x 25 at 449, 410) closes it too.
xdotool key F2
within 5 shows scores-again 294 106 808080 || fail "F2 did not show the high-score panel again"
xdotool mousemove 510 422 click 1
within 5 shows clicked 294 106 $menu || fail "a click on OK did not close the high-score panel"

# Whether a rectangle (x, y, width, height) of a screenshot holds a pixel of colour $6.
holds() {
    local name=$1 x=$2 y=$3 width=$4 height=$5 colour=$6
    local pixels
    pixels=$(convert "$shots/$name.png" -crop "${width}x${height}+$x+$y" +repage -depth 8 txt:-)
    [[ ${pixels^^} == *"#$colour"* ]]
}
# Takes screenshots until the rectangle holds (or, with "!", no longer holds) the colour.
until_holds() {
    local name=$1
    shift
    if [[ $1 == "!" ]]; then
        shift
        shot "$name" && ! holds "$name" "$@"
    else
        shot "$name" && holds "$name" "$@"
    fi
}

# F1 starts a game: the side panel (40,60,110 at 200,104) and the playfield come up, and the
# first piece, a bonus piece of three light-blue drops (170,215,250), falls in columns 5, 7
# and 9. The playfield is at 292,104; column c has its middle at x = 302 + 20c.
drop=AAD7FA
xdotool key F1
within 5 shows game 230 450 283C6E || fail "F1 did not show the game screen"
within 5 until_holds falling 402 104 1 440 $drop || fail "no bonus piece in column 5"
holds falling 342 104 1 440 $drop && fail "a drop in column 2 before any key"

# Three times Left: the drops move to columns 2, 4 and 6.
xdotool key Left Left Left
within 5 until_holds shifted 342 104 1 440 $drop || fail "Left did not move the piece"
holds shifted 402 104 1 440 $drop && fail "a drop left behind in column 5 after three Lefts"

# P pauses: the white notice "Pause (P)" at 120, 400, partly under the side panel.
holds shifted 120 400 80 24 FFFFFF && fail "a pause notice before P"
xdotool key p
within 5 until_holds paused 120 400 80 24 FFFFFF || fail "P did not show the pause notice"

# Esc ends the game: back to the menu.
xdotool key Escape
within 5 shows menu-again 512 384 $menu || fail "Esc in a game did not return to the menu"

# A second game, fast-dropped until the pieces pile up to the top: game over. With no table
# file every result enters the table, so the high-score panel asks for a name.
xdotool key F1
within 5 shows second-game 100 600 6EAAE1 || fail "F1 did not start a second game"
game_over=
for _ in $(seq 600); do
    xdotool key Down
    sleep 0.1
    if shows game-over 512 140 000000; then
        game_over=yes
        break
    fi
done
[[ -n $game_over ]] || fail "no game over within a minute of fast drops"

# The name box takes typed text (any characters, stored as UTF-8), Backspace edits, Enter
# enters and saves the table in the working folder.
xdotool type "Ann"
xdotool key BackSpace
xdotool type "é"
xdotool key Return
saved() { grep -q "P Ané" "$work/run/highscr.qwe" 2>/dev/null; }
within 5 saved || fail "Enter in the name box did not save the name: $(cat "$work/run/highscr.qwe" 2>&1)"
[[ $(wc -l <"$work/run/highscr.qwe") -eq 27 ]] || fail "highscr.qwe is not 27 lines"

# OK (Enter on the focused button) goes back to the menu.
xdotool key Return
within 5 shows menu-after-game 512 384 $menu || fail "OK did not return to the menu"

# Esc on the menu quits.
xdotool key Escape
for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end within 5 s of Esc"
status=0
wait "$game_pid" || status=$?
game_pid=
((status == 0)) || fail "the game ended with status $status"
echo "PASS: window 1024x768 at 0,0, menu shown, F2 and Enter reached it, F1 started a game," \
    "Left moved the piece, P paused, Esc returned to the menu; a second game ended, a typed" \
    "name was saved, OK returned to the menu and Esc ended the program"
