#!/usr/bin/env bash
# The real game under Xvfb ends at SIGTERM, SIGINT or SIGHUP (a logout, `kill`, Ctrl-C, a
# closed terminal) with status 0, whatever it is doing: with the "SFX-error. Reinstall Plimbo"
# box up (no sound library), on the menu, in a game, and in a game on a display that has
# stopped answering. Each within a second by design; the test allows two, for a busy machine,
# and prints what it measured. A signal the game was started with ignored (`nohup`, a script's
# background job with SIGINT ignored) does not end it; a standard error that is a closed pipe
# does not end it either; a SIGTERM while Esc ends the game gives status 0, every time; and a
# SIGTERM during a save of the table on a slow disk (each fsync 3 s longer) keeps the new table.
#
#   e2e_quit_signals.sh GAME SOUND_LIBRARY SLOW_FSYNC [SCREENSHOT_FOLDER]
#
# SLOW_FSYNC is the library preloaded into the game for the slow disk.
#
# Needs Xvfb, xdotool, xwd (x11-apps) and ImageMagick.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
slow_fsync=$(realpath "$3")
shots=${4:-$PWD}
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

# ignores SIGNAL COMMAND...: the game started through COMMAND, which ignores SIGNAL, is still
# running 2 s after SIGNAL, and SIGTERM then ends it with status 0.
ignores() {
    local signal=$1 status=0
    shift
    (cd "$work/run" && exec "$@" env SDL_AUDIODRIVER=dummy "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
    within 30 find_window || fail "$*: no window named Plimbo within 30 s"
    within 20 menu_shown || fail "$*: no menu"
    kill "-$signal" "$game_pid"
    sleep 2
    kill -0 "$game_pid" 2>/dev/null || fail "$*: SIG$signal, ignored at the start, ended the game"
    kill -TERM "$game_pid"
    ends_well "the game under $*" SIGTERM
    echo "SIG$signal ignored at the start ($*): the game went on, and SIGTERM ended it"
}

# A standard error whose reader has gone, with a message to write (the sound device cannot
# open: the disk driver's file is in no folder): the game goes on, and Esc ends it with 0.
closed_standard_error() {
    local gone
    exec {gone}> >(true)
    sleep 0.5  # the reader has ended
    (cd "$work/run" && exec env SDL_AUDIODRIVER=disk \
        SDL_DISKAUDIOFILE="$work/no-such-folder/sound.raw" "$game") 2>&"$gone" >/dev/null &
    game_pid=$!
    exec {gone}>&-
    within 30 find_window || fail "closed standard error: no window named Plimbo within 30 s"
    within 20 menu_shown || fail "closed standard error: no menu"
    xdotool key Escape
    ends_well "the game with a closed standard error"
    echo "a closed standard error with a message to write: the game went on and ended with 0"
}

# Esc on the menu ends the game; SIGTERM after SIGTERM from 0 to 290 ms later, until the
# game is gone, lands while it ends, to its last moment: status 0 each time.
term_while_ending() {
    local delay
    for delay in $(seq 0 10 290); do
        run_game "$work/run" SDL_AUDIODRIVER=dummy
        within 30 find_window || fail "no window named Plimbo within 30 s"
        within 20 menu_shown || fail "no menu"
        xdotool key Escape
        sleep "0.$(printf %03d "$delay")"
        while kill -TERM "$game_pid" 2>/dev/null; do :; done
        ends_well "the game (SIGTERM from $delay ms after Esc)"
    done
    echo "SIGTERM from 0 to 290 ms after Esc until the game was gone: status 0 in 30 of 30"
}

quits TERM box
quits INT box
quits HUP box
quits INT menu
quits TERM game
quits HUP game
quits TERM stopped
# A game played to its end with Down held, a name typed and entered: the save's first step
# to the disk takes 3 s, and a SIGTERM comes while it is under way. The game ends with
# status 0 once the new table is in place, with no "highscr.$$$" left.
term_during_a_slow_save() {
    local status=0 start took
    rm -f "$work/run/highscr.qwe" "$work/run/highscr.\$\$\$"
    run_game "$work/run" SDL_AUDIODRIVER=dummy LD_PRELOAD="$slow_fsync"
    within 30 find_window || fail "slow save: no window named Plimbo within 30 s"
    within 20 menu_shown || fail "slow save: no menu"
    xdotool key F1
    within 20 game_shown || fail "slow save: F1 started no game"
    local end=$((SECONDS + 90))
    # Until the save has begun: Down for the game's end, then the name and Enter.
    until [[ -e $work/run/highscr.\$\$\$ ]]; do
        ((SECONDS < end)) || fail "slow save: no save within 90 s"
        kill -0 "$game_pid" 2>/dev/null || fail "slow save: the game ended early"
        xdotool keydown Down
        sleep 1
        xdotool keyup Down
        xdotool type Slow
        xdotool key Return
        for _ in $(seq 20); do
            [[ -e $work/run/highscr.\$\$\$ ]] && break
            sleep 0.05
        done
    done
    start=$(date +%s%N)
    kill -TERM "$game_pid"
    ends_well "the game, SIGTERM during a slow save" SIGTERM
    took=$((($(date +%s%N) - start) / 1000000))
    grep -q "P Slow" "$work/run/highscr.qwe" 2>/dev/null ||
        fail "slow save: the new table is not on disk: $(cat "$work/run/highscr.qwe" 2>&1)"
    [[ ! -e $work/run/highscr.\$\$\$ ]] || fail "slow save: highscr.\$\$\$ was left"
    echo "SIGTERM during a save slowed by 3 s: the new table on disk, status 0, in $took ms"
}

ignores HUP nohup
ignores INT env --ignore-signal=INT
closed_standard_error
term_while_ending
term_during_a_slow_save
echo "PASS: every signal ended the game with status 0, but those ignored at the start; a" \
    "closed standard error did not end it"
