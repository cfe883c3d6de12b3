#!/usr/bin/env bash
# The real game with no display to show its window on, or none it can draw on: it must end at
# once with status 1 and say why in exactly one line on standard error, instead of running
# unseen.
#
#   no_display.sh GAME
#
# With DISPLAY and WAYLAND_DISPLAY unset; with DISPLAY naming an X server that is not there
# (XDG_RUNTIME_DIR set to an empty folder, as on a desktop, so that the Wayland library has
# nothing of its own to say); with WAYLAND_DISPLAY naming a compositor that is not there, with
# and without such a DISPLAY; and on an X server of 8 bits a pixel, for which SDL makes no
# window framebuffer. SDL_VIDEODRIVER is unset: a driver named there is the player's
# choice. Needs Xvfb for the last.
set -euo pipefail

game=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
plimbo_work_folder
mkdir -p "$work/run/dat" "$work/runtime"
chmod 700 "$work/runtime"

source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
fail_log=  # the game's two outputs are shown by each check itself

check() {
    local what=$1
    shift
    local status=0
    (cd "$work/run" && exec env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$@" timeout 10 "$game") \
        >"$work/out" 2>"$work/err" || status=$?
    ((status != 124)) || fail "$what: the game was still running after 10 s"
    ((status == 1)) || fail "$what: exit status $status, not 1 ($(cat "$work/err"))"
    [[ ! -s $work/out ]] || fail "$what: it wrote to standard output: $(cat "$work/out")"
    local lines
    lines=$(wc -l <"$work/err")
    ((lines == 1)) || fail "$what: $lines lines on standard error, not one: $(cat "$work/err")"
    grep -q '^Plimbo: no display: ' "$work/err" || fail "$what: $(cat "$work/err")"
    echo "$what: $(cat "$work/err")"
}

check "no DISPLAY" -u DISPLAY
check "DISPLAY=:97, no X server there" DISPLAY=:97 XDG_RUNTIME_DIR="$work/runtime"
check "WAYLAND_DISPLAY=wayland-97 and DISPLAY=:97, neither there" WAYLAND_DISPLAY=wayland-97 \
    DISPLAY=:97 XDG_RUNTIME_DIR="$work/runtime"
check "WAYLAND_DISPLAY=wayland-97, no compositor there, no DISPLAY" -u DISPLAY \
    WAYLAND_DISPLAY=wayland-97 XDG_RUNTIME_DIR="$work/runtime"
plimbo_start_xvfb "$work" 1024x768x8 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
check "an 8-bit display" SDL_AUDIODRIVER=dummy
echo "PASS: status 1 and one line on standard error, every time"
