#!/usr/bin/env bash
# The real game under Xvfb ends at SIGTERM, SIGINT or SIGHUP (a logout, `kill`, Ctrl-C, a
# closed terminal) with status 0, whatever it is doing: with the "SFX-error. Reinstall Plimbo"
# box up (no sound library), on the menu, in a game, and in a game on a display that has
# stopped answering. Each within a second by design; the test allows two, for a busy machine,
# and prints what it measured.
#
#   e2e_quit_signals.sh GAME SOUND_LIBRARY [SCREENSHOT_FOLDER]
#
# Needs Xvfb, xdotool, xwd (x11-apps) and ImageMagick.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
shots=${3:-$PWD}
mkdir -p "$shots"

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
plimbo_work_folder
plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
mkdir -p "$work/run/dat" "$work/no-library/dat"
cp "$library" "$work/run/dat/plimbo.sdl"

# The menu picture shows; with "game", F1 then starts a game and its screen shows.
menu_shown() { shot menu && (($(convert "$shots/menu.png" -crop 24x24+500+370 +repage \
    -colorspace Gray -format '%[fx:int(255*maxima)]' info:) > 0)); }
game_shown() {
    shot game || return 1
    local differing
    differing=$(compare -metric AE "$shots/game.png[440x560+292+104]" \
        "$shots/menu.png[440x560+292+104]" null: 2>&1 || true)
    [[ $differing != 0 ]]
}

# quits SIGNAL STATE: starts the game in STATE (box, menu, game, stopped), sends SIGNAL and
# checks that the game ends with status 0 within 2 s.
quits() {
    local signal=$1 state=$2
    local folder=$work/run
    [[ $state == box ]] && folder=$work/no-library
    run_game "$folder" SDL_AUDIODRIVER=dummy
    within 30 find_window || fail "$state: no window named Plimbo within 30 s"
    case $state in
        box) within 20 message_box_up box || fail "no message box without a sound library" ;;
        menu) within 20 menu_shown || fail "no menu" ;;
        game | stopped)
            within 20 menu_shown || fail "no menu"
            xdotool key F1
            within 20 game_shown || fail "F1 started no game"
            ;;
    esac
    [[ $state == stopped ]] && kill -STOP "$xvfb_pid"
    local start status=0 _
    start=$(date +%s%N)
    kill "-$signal" "$game_pid"
    for _ in $(seq 40); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
    done
    local took=$((($(date +%s%N) - start) / 1000000))
    [[ $state == stopped ]] && kill -CONT "$xvfb_pid"
    kill -0 "$game_pid" 2>/dev/null && fail "$state: still running $took ms after SIG$signal"
    wait "$game_pid" || status=$?
    game_pid=
    ((status == 0)) || fail "$state: status $status after SIG$signal, not 0"
    echo "SIG$signal $state: ended with status 0 in $took ms"
}

quits TERM box
quits INT box
quits HUP box
quits INT menu
quits TERM game
quits HUP game
quits TERM stopped
echo "PASS: every signal ended the game with status 0"
