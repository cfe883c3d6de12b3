#!/usr/bin/env bash
# The real game under a window manager (openbox on Xvfb), as a player switches windows:
#   - another window taking the focus during a game pauses it; coming back leaves it paused,
#     and P resumes it;
#   - minimising the window pauses the game, restoring it leaves it paused;
#   - a key pressed in the other window and still held when the focus comes back does not
#     act in the game, though the X server repeats it into the game's window;
#   - the screensaver is held off only while a game runs: SDL asks the session bus's
#     org.freedesktop.ScreenSaver to inhibit it when a game starts or resumes, never on the
#     menu or during a pause.
#
#   e2e_openbox.sh GAME SOUND_LIBRARY [SCREENSHOT_FOLDER]
#
# Needs Xvfb, openbox, xdotool, xlogo and xwd (x11-apps), convert (imagemagick), dbus-daemon
# and dbus-monitor.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
shots=${3:-$PWD}
mkdir -p "$shots"

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
needs Xvfb openbox xdotool xlogo xwd convert dbus-daemon dbus-monitor
plimbo_work_folder
helpers=()
stop_helpers() {
    local pid
    for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
    plimbo_cleanup
}
trap stop_helpers EXIT

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# A session bus of our own, watched for the screensaver calls.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 \
    3>"$work/bus.address" 4>"$work/bus.pid"
helpers+=("$(cat "$work/bus.pid")")
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS
dbus-monitor --session "type='method_call',interface='org.freedesktop.ScreenSaver'" \
    >"$work/screensaver.log" 2>&1 &
helpers+=($!)

openbox --sm-disable >"$work/openbox.log" 2>&1 &
helpers+=($!)
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

# The other window the player switches to, clear of the pause notice.
xlogo -geometry 200x200+800+0 >/dev/null 2>&1 &
helpers+=($!)

mkdir -p "$work/run/dat"
cp "$library" "$work/run/dat/plimbo.sdl"
run_game "$work/run" SDL_AUDIODRIVER=dummy

logo=
find_windows() {
    window=$(xdotool search --name '^Plimbo$' 2>/dev/null | head -1) &&
        logo=$(xdotool search --class xlogo 2>/dev/null | head -1) &&
        [[ -n $window && -n $logo ]]
}
within 30 find_windows || fail "no window named Plimbo, or no xlogo, within 30 s"
geometry=
covers_screen() {
    geometry=$(xdotool getwindowgeometry "$window")
    [[ $geometry == *"Position: 0,0"* && $geometry == *"Geometry: 1024x768"* ]]
}
within 20 covers_screen || fail "openbox did not maximise the window: $geometry"
focused() { [[ $(xdotool getwindowfocus) == "$1" ]]; }
xdotool windowactivate "$window"
within 20 focused "$window" || fail "the game's window did not take the focus"

# The pause notice "Pause (P)" is white at 120, 400; the side panel covers it right of x = 200.
white_in_notice() {
    shot "$1"
    convert "$shots/$1.png" -crop 80x24+120+400 +repage -fill black +opaque white \
        -format '%[fx:round(mean*w*h)]' info:
}
# Paused exactly when the notice adds its white to what the game screen shows there.
running_white=0
paused() { (($(white_in_notice "$1") > running_white + 20)); }
running() { (($(white_in_notice "$1") <= running_white + 20)); }
inhibits() { grep -c 'member=Inhibit$' "$work/screensaver.log" || true; }
inhibited() { [[ $(inhibits) -eq $1 ]]; }

sleep 1
[[ $(inhibits) -eq 0 ]] || fail "the screensaver was held off on the menu"

# What a running game shows where the notice goes, once the game screen has replaced the
# menu (a tenth of the screen differs at least): on a busy machine that takes a moment. The
# menu's picture lights the middle of the screen.
menu_shown() {
    shot menu &&
        (($(convert "$shots/menu.png" -crop 24x24+500+370 +repage -colorspace Gray \
            -format '%[fx:int(255*maxima)]' info:) > 0))
}
within 20 menu_shown || fail "no menu"
xdotool key F1
game_shown() {
    shot game &&
        { compare -metric AE "$shots/menu.png" "$shots/game.png" null: 2>&1 || true; } |
        awk '{ exit !($1 > 1024 * 768 / 10) }'
}
within 20 game_shown || fail "F1 did not start a game"
running_white=$(white_in_notice game)
xdotool key p
within 20 paused p || fail "P did not show the pause notice after F1 (did the game start?)"
xdotool key p
within 20 running resumed || fail "P did not resume the game"
within 20 inhibited 2 || fail "the screensaver was not held off in the game" \
    "(Inhibit calls: $(inhibits), 2 expected: at F1 and at the resume)"

echo "== the focus goes to another window"
xdotool windowactivate "$logo"
within 20 focused "$logo" || fail "xlogo did not take the focus"
within 20 paused focus-lost || fail "the game did not pause when the focus went to another window"
xdotool windowactivate "$window"
within 20 focused "$window" || fail "the focus did not come back to the game"
sleep 1
paused focus-back || fail "the game did not stay paused when the focus came back"
[[ $(inhibits) -eq 2 ]] || fail "the screensaver was held off during the pause"
xdotool key p
within 20 running resumed-after-focus || fail "P did not resume the game after the focus came back"

echo "== the window is minimised"
xdotool windowminimize "$window"
within 20 sh -c "! xdotool search --onlyvisible --name '^Plimbo$' >/dev/null" ||
    fail "the window was not minimised"
xdotool windowactivate "$window"
within 20 focused "$window" || fail "the window did not come back from minimised"
within 20 covers_screen || fail "the window does not cover the screen after restoring: $geometry"
# Restored, the window is drawn afresh: the notice shows once the game has drawn it.
within 20 paused restored || fail "the game did not pause when the window was minimised"
xdotool key p
within 20 running resumed-after-minimise || fail "P did not resume the game after minimising"

echo "== a key held since another window had the focus"
xdotool windowactivate "$logo"
within 20 focused "$logo" || fail "xlogo did not take the focus again"
within 20 paused held-before || fail "the game did not pause the second time the focus went"
xdotool keydown p
xdotool windowactivate "$window"
within 20 focused "$window" || fail "the focus did not come back with P held"
# The X server repeats the held P into the game's window 25 times a second after 0.66 s: each
# would toggle the pause if it counted.
for k in 1 2 3 4 5 6 7 8; do
    sleep 0.2
    paused "held-$k" || { xdotool keyup p; fail "P held from the other window acted in the game"; }
done
xdotool keyup p
xdotool key p
within 20 running resumed-after-held || fail "P pressed after the held one was let go did not count"

xdotool key Escape
sleep 0.3
xdotool key Escape
ends_well "the game" "two Esc"
echo "PASS: under openbox the focus moved away and minimising paused the game, it stayed" \
    "paused when the focus came back and P resumed it; a P held from another window did not" \
    "act; the screensaver was held off only while the game ran"
