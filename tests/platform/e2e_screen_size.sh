#!/usr/bin/env bash
# The screen changes size under the running game (a laptop docked, a monitor unplugged, a
# resolution changed): `xrandr` on a virtual display started at 1920 x 1080 takes it to
# 1024 x 768, to 800 x 600 and back to 1920 x 1080, without a window manager and under
# openbox. After each change the window fills the screen and shows what a game started at
# that size shows, pixel for pixel (the scale chosen again, the pictures and texts made
# for it, the panels centred); a game in progress goes on through the changes.
#
#   e2e_screen_size.sh GAME SOUND_LIBRARY [SCREENSHOT_FOLDER]
#
# Needs Xvfb, xrandr (x11-xserver-utils), openbox, xdotool, xwd (x11-apps) and ImageMagick.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
shots=${3:-$PWD}
mkdir -p "$shots"

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
needs Xvfb xrandr openbox xdotool xwd convert compare
plimbo_work_folder
mkdir -p "$work/run/dat"
cp "$library" "$work/run/dat/plimbo.sdl"
readonly sizes=(1024x768 800x600 1920x1080)

# The screen made W x H, as a monitor's new mode: the virtual display's one output is given
# that mode (made the first time) and the screen that size.
screen_size() {
    local size=$1
    if ! xrandr | grep -q "^ *$size "; then
        local w=${size%x*} h=${size#*x}
        xrandr --newmode "$size" 60 "$w" "$w" "$w" "$w" "$h" "$h" "$h" "$h"
        xrandr --addmode screen "$size"
    fi
    xrandr --output screen --mode "$size" --fb "$size"
}

geometry=
fills_screen() {
    geometry=$(xdotool getwindowgeometry "$window")
    [[ $geometry == *"Position: 0,0"* && $geometry == *"Geometry: $1"* ]]
}
# The screenshot $1 is the picture $2, pixel for pixel.
same_as() {
    shot "$1" || return 1
    [[ $(compare -metric AE "$shots/$1.png" "$shots/$2.png" null: 2>&1 || true) == 0 ]]
}
menu_up() { shot "$1" && (($(convert "$shots/$1.png" -crop 24x24+"$2"+"$3" +repage \
    -colorspace Gray -format '%[fx:int(255*maxima)]' info:) > 0)); }

start_game() {
    run_game "$work/run" SDL_AUDIODRIVER=dummy
    within 30 find_window || fail "$1: no window named Plimbo within 30 s"
    within 20 fills_screen "$2" || fail "$1: the window does not fill the screen: $geometry"
}

for manager in none openbox; do
    plimbo_start_xvfb "$work" 1920x1080 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    helpers=()
    if [[ $manager == openbox ]]; then
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
        helpers+=($!)
        for _ in $(seq 50); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
    fi
    # What a game started at each size shows on its menu: the reference.
    for size in "${sizes[@]}"; do
        screen_size "$size"
        start_game "$manager, started at $size" "$size"
        # Shown whole once two screenshots a moment apart agree.
        shot "$manager-started-$size"
        within 20 same_as "$manager-started-$size-again" "$manager-started-$size" ||
            fail "$manager, started at $size: the menu does not settle"
        xdotool key Escape
        ends_well "the game started at $size"
    done

    # One game through the changes, on its menu.
    start_game "$manager, through the changes" 1920x1080
    within 20 same_as "$manager-before" "$manager-started-1920x1080" ||
        fail "$manager: the menu at the start is not the one at 1920x1080"
    for size in "${sizes[@]}"; do
        screen_size "$size"
        within 20 fills_screen "$size" ||
            fail "$manager, changed to $size: the window does not fill the screen: $geometry"
        within 20 same_as "$manager-changed-$size" "$manager-started-$size" ||
            fail "$manager, changed to $size: not what a game started at that size shows" \
                "($(compare -metric AE "$shots/$manager-changed-$size.png" \
                    "$shots/$manager-started-$size.png" null: 2>&1 || true) pixels differ)"
        echo "$manager: changed to $size, the window fills the screen as a game started so"
    done

    # A game in progress goes on: the playfield changes from screenshot to screenshot (a
    # piece falls) at each size, and Esc ends the game to the menu, Esc again the program.
    xdotool key F1
    sleep 1
    for size in 1024x768 800x600 1920x1080; do
        screen_size "$size"
        within 20 fills_screen "$size" || fail "$manager, in a game, $size: $geometry"
        shot "$manager-game-$size"
        within 20 eval '! same_as "$manager-game-$size-later" "$manager-game-$size"' ||
            fail "$manager, in a game at $size: the game stands still"
    done
    xdotool key Escape
    within 20 same_as "$manager-menu-after" "$manager-started-1920x1080" ||
        fail "$manager: Esc did not end the game to the menu"
    xdotool key Escape
    ends_well "the game through the changes"
    echo "$manager: a game went on through the changes, and ended as ever"

    for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
echo "PASS: without a window manager and under openbox, the window followed the screen from" \
    "1920x1080 to 1024x768, 800x600 and back, drawn as a game started at each size, and a" \
    "game went on"
