#!/usr/bin/env bash
# The real game with no display to show its window on, or none it can draw on: it must end at
# once with status 1 and say why in exactly one line on standard error, instead of running
# unseen.
#
#   no_display.sh GAME
#
# With DISPLAY and WAYLAND_DISPLAY unset; with DISPLAY naming an X server that is not there
# (XDG_RUNTIME_DIR set to an empty folder, as on a desktop, and not set at all, when there is
# no Wayland desktop to try either); with WAYLAND_DISPLAY naming a compositor that is not there,
# with and without such a DISPLAY; and on X servers of 8 and 30 bits a pixel, for which SDL
# makes no window framebuffer (the line then names the bits). SDL_VIDEODRIVER is unset: a
# driver named there is the player's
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
check "DISPLAY=:97, no X server there, no XDG_RUNTIME_DIR" -u XDG_RUNTIME_DIR DISPLAY=:97
check "WAYLAND_DISPLAY=wayland-97 and DISPLAY=:97, neither there" WAYLAND_DISPLAY=wayland-97 \
    DISPLAY=:97 XDG_RUNTIME_DIR="$work/runtime"
check "WAYLAND_DISPLAY=wayland-97, no compositor there, no DISPLAY" -u DISPLAY \
    WAYLAND_DISPLAY=wayland-97 XDG_RUNTIME_DIR="$work/runtime"
for bits in 8 30; do
    plimbo_start_xvfb "$work" "1024x768x$bits" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    check "a display of $bits bits a pixel" SDL_AUDIODRIVER=dummy
    grep -q "on a screen of $bits bits a pixel, which the game cannot draw on" "$work/err" ||
        fail "the line does not name the $bits bits a pixel"
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
echo "PASS: status 1 and one line on standard error, every time"
