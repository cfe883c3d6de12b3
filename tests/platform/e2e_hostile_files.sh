#!/usr/bin/env bash
# The real game in a real window (Xvfb, no window manager) with hostile files in its working
# folder. It must stay responsive and small whatever they hold:
#  1. "highscr.qwe" as a named pipe: the start-up says "Not a regular file" in a message box
#     and, once that is dismissed, shows the menu; Esc ends the game.
#  2. A table whose first row is 10 MB long: F2 shows it cut at the list's edge and Enter
#     closes the panel. A game played to its end asks for a name; 20,000 characters typed
#     into the name box show its end, and with a pipe planted as "highscr.$$$" Enter still
#     saves the table, the name cut to 4000 bytes. The game's peak memory stays under 100 MB.
#
#   e2e_hostile_files.sh GAME SOUND_LIBRARY [SCREENSHOT_FOLDER]
#
# Needs Xvfb, xdotool, xwd (x11-apps) and convert (imagemagick).
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
shots=${3:-$PWD}
mkdir -p "$shots"

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
plimbo_work_folder

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# Starts the game in $work/run, which holds the sound library and what the case planted.
start_game() { run_game "$work/run" SDL_AUDIODRIVER=dummy; }


# The brightest and the darkest grey level (0-255) in a rectangle of a screenshot.
brightest() {
    convert "$shots/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace Gray \
        -format '%[fx:int(255*maxima)]' info:
}
darkest() {
    convert "$shots/$1.png" -crop "$4x$5+$2+$3" +repage -colorspace Gray \
        -format '%[fx:int(255*minima)]' info:
}
# Takes screenshots until the rectangle ($2 $3 $4 $5) is all black, or (with "lit") is not.
until_black() { shot "$1" && (($(brightest "$@") == 0)); }
until_lit() { shot "$1" && (($(brightest "$@") > 0)); }
# Takes screenshots until the rectangle ($3 $4 $5 $6) differs from that of screenshot $2.
until_changed() {
    local name=$1 before=$2 crop="$5x$6+$3+$4"
    shot "$name" || return 1
    local differing
    differing=$(compare -metric AE "$shots/$name.png[$crop]" "$shots/$before.png[$crop]" null: 2>&1 ||
        true)
    [[ $differing != 0 ]]
}
# The game's peak resident memory in kB.
peak_kb() { awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status"; }

# --- 1. A pipe as the table file.
mkdir -p "$work/run/dat"
cp "$library" "$work/run/dat/plimbo.sdl"
mkfifo "$work/run/highscr.qwe"
start_game
within 30 find_window || fail "no window named Plimbo within 30 s"
within 20 message_box_up pipe-message || fail "no message box within 20 s with a pipe as highscr.qwe"
xdotool key Return
# The menu picture comes up in the middle of the screen.
within 20 message_box_gone pipe-menu || fail "Enter did not dismiss the message box"
within 20 until_lit pipe-menu 500 370 24 24 || fail "no menu after the message box was dismissed"
xdotool key Escape
ends_well
rm "$work/run/highscr.qwe"

# --- 2. A row of 10 MB, then a name of 20,000 characters.
{
    for _ in $(seq 9); do printf '1\r\n0\r\n'; done
    head -c 10000000 /dev/zero | tr '\0' 'W'
    printf '\r\n'
    for place in 2 3 4 5 6 7 8 9; do printf 'row %s\r\n' "$place"; done
} >"$work/run/highscr.qwe"
start_game
within 30 find_window || fail "no window named Plimbo within 30 s"
within 20 until_lit menu 500 370 24 24 || fail "no menu"

# F2: the panel at (292, 104). Its score list lies at (436, 218), 169 pixels wide; row 1 is
# W's right up to the list's right edge, and the black of its frame lies beyond.
xdotool key F2
within 20 until_lit long-row 590 220 14 12 || fail "F2 did not show the long row to the list's edge"
(($(brightest long-row 606 218 3 16) == 0)) || fail "the long row is drawn past the list"
xdotool key Return
within 20 until_changed closed long-row 590 220 14 12 ||
    fail "Enter did not close the panel (not responsive)"

# A game played with fast drops until the pieces reach the top. Every result with points
# enters this table, so the panel asks for a name; its black field lies above the list at
# (505, 200).
xdotool key F1
game_over=
for _ in $(seq 100); do
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        xdotool key Down
        sleep 0.1
    done
    if until_black game-over 505 200 10 10; then
        game_over=yes
        break
    fi
done
[[ -n $game_over ]] || fail "no game over within 100 s of fast drops"

# 20,000 characters into the name box (132 x 21 at 443, 381): it shows the end of the name,
# where the caret is, so its right end holds dark N's.
head -c 20000 /dev/zero | tr '\0' 'N' >"$work/name.txt"
xdotool type --delay 0 --file "$work/name.txt"
shows_end() { shot long-name && (($(brightest long-name 555 385 15 13) > 100)); }
within 20 shows_end || fail "the name box does not show the name's end"
kb=$(peak_kb)
((kb < 100 * 1024)) || fail "the game's peak memory is $kb kB, not under 100 MB"

# A pipe where the save writes its temporary file: Enter still saves, once the game has taken
# the 20,000 keys before it (a while on a busy machine).
mkfifo "$work/run/highscr.\$\$\$"
xdotool key Return
saved() { [[ $(awk 'NR == 19' "$work/run/highscr.qwe" 2>/dev/null | wc -c) -lt 5000 ]]; }
within 60 saved || fail "Enter in the name box did not save the table within 60 s"
row=$(awk 'NR == 19 { sub(/\r$/, ""); print }' "$work/run/highscr.qwe")
name=${row#* P }
((${#name} == 4000)) || fail "the saved name is ${#name} bytes long, not 4000"
[[ $name =~ ^N+$ ]] || fail "the saved name is not the N's typed"
[[ -p $work/run/highscr.\$\$\$ || -e $work/run/highscr.\$\$\$ ]] &&
    fail "highscr.\$\$\$ is still there after the save"
kb=$(peak_kb)
((kb < 100 * 1024)) || fail "the game's peak memory is $kb kB, not under 100 MB"

# OK (Enter on the focused button) returns to the menu; Esc ends the game.
xdotool key Return
within 20 until_lit menu-after-game 500 370 24 24 || fail "OK did not return to the menu"
xdotool key Escape
ends_well
echo "PASS: a pipe as highscr.qwe was reported and the menu came up; a 10 MB row showed cut at" \
    "the list's edge; 20,000 typed characters showed the name's end; with a pipe as" \
    "highscr.\$\$\$ Enter saved a name of 4000 bytes; peak memory $((kb / 1024)) MB"
