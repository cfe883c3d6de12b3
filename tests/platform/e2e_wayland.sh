#!/usr/bin/env bash
# The real game in a real Wayland compositor (sway, headless, without XWayland), against the
# same game's screenshots under Xvfb at the same sizes in pixels:
#   - on a 1920 x 1080 output at scale 1, the menu is X's screenshot at 1920 x 1080, pixel for
#     pixel;
#   - on a 3840 x 2160 output at scale 2 (a HiDPI laptop's usual setting), it is X's at
#     3840 x 2160, drawn at 2.80 in every pixel: as many of its aligned 2 x 2 blocks hold
#     detail as X's (a picture drawn in points and doubled by the compositor has none); so
#     too with SDL_VIDEODRIVER unset, the game's own choice on a session without XWayland;
#   - SIGTERM ends it with status 0.
# The game is never sent keys: a virtual keyboard's keys crash SDL 2.26 now and then.
#
#   e2e_wayland.sh GAME SOUND_LIBRARY [SCREENSHOT_FOLDER]
#
# sway refuses to run as root: started by root (as in CI), the compositor, the game and grim run
# as the user nobody, from copies in a folder of nobody's, with a home and an XDG_RUNTIME_DIR
# (mode 700) of their own. Needs sway, grim, Xvfb, xdotool, xwd (x11-apps) and ImageMagick.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
shots=${3:-$PWD}
mkdir -p "$shots"

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
needs sway swaymsg grim Xvfb xdotool xwd convert compare
plimbo_work_folder
sway_pid=
stop_sway() {
    [[ -n $sway_pid ]] && kill "$sway_pid" 2>/dev/null
    plimbo_cleanup
}
trap stop_sway EXIT

# Who runs the compositor and the game: nobody when started by root, else the user who runs
# the test. `as_player COMMAND...` runs a command as that user, in the session's environment.
mkdir -p "$work/run/dat" "$work/home" "$work/runtime"
cp "$game" "$work/run/plimbo"
cp "$library" "$work/run/dat/plimbo.sdl"
chmod 700 "$work/runtime"
player=()
if ((EUID == 0)); then
    id nobody >/dev/null 2>&1 || fail "no user nobody to run the compositor as"
    player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    chmod 755 "$work"
    chown -R nobody "$work/run" "$work/home" "$work/runtime"
fi
session=(PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime")
as_player() { "${player[@]}" env -i "${session[@]}" "$@"; }

# --- X's screenshots of the menu, the game as it starts under Xvfb ---------------------
# The menu is the first frame and stays as it is: a screenshot equal to the one before it,
# with the menu picture lit in the middle, is the menu.
x_menu() {
    local name=$1
    xwd -root -silent | convert xwd:- "$work/$name.png" || return 1
    [[ -f $work/$name-before.png ]] &&
        [[ $(compare -metric AE "$work/$name.png" "$work/$name-before.png" null: 2>&1) == 0 ]] &&
        (($(convert "$work/$name.png" -gravity center -crop 64x64+0+0 +repage -colorspace Gray \
            -format '%[fx:int(255*maxima)]' info:) > 0)) && return 0
    mv "$work/$name.png" "$work/$name-before.png"
    return 1
}
for size in 1920x1080 3840x2160; do
    plimbo_start_xvfb "$work" "$size" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    run_game "$work/run" SDL_AUDIODRIVER=dummy
    within 30 find_window || fail "$size: no window named Plimbo under Xvfb within 30 s"
    within 30 x_menu "x-$size" || fail "$size: no steady menu under Xvfb"
    kill -TERM "$game_pid"
    ends_well "the game under Xvfb" SIGTERM
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
unset DISPLAY
rm -f "$work/xvfb.log"  # no longer of interest

# --- sway -------------------------------------------------------------------------------
cat >"$work/sway.conf" <<'EOF'
xwayland disable
output HEADLESS-1 mode 1920x1080 scale 1
default_border none
EOF
chmod 644 "$work/sway.conf"
(exec "${player[@]}" env -i "${session[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman sway -c "$work/sway.conf") >"$work/sway.log" 2>&1 &
sway_pid=$!
# Up once its socket and the one for swaymsg are there.
sway_up() {
    kill -0 "$sway_pid" 2>/dev/null || fail_log=$work/sway.log fail "sway ended"
    wayland=$(cd "$work/runtime" && ls wayland-? 2>/dev/null | head -1) &&
        swaysock=$(ls "$work"/runtime/sway-ipc.*.sock 2>/dev/null | head -1) &&
        [[ -n $wayland && -n $swaysock ]]
}
end=$((SECONDS + 30))
until sway_up; do
    ((SECONDS < end)) || fail_log=$work/sway.log fail "sway did not start within 30 s"
    sleep 0.05
done
session+=(WAYLAND_DISPLAY="$wayland" SWAYSOCK="$swaysock")

output() {
    as_player swaymsg output HEADLESS-1 mode "$1" scale "$2" >"$work/swaymsg.log" 2>&1 ||
        fail_log=$work/swaymsg.log fail "swaymsg could not make the output $1 at scale $2"
}

# The screenshot NAME is X's at the same size, pixel for pixel.
wayland_menu() {
    as_player grim -t ppm - >"$work/$1.ppm" 2>"$work/grim.log" || return 1
    difference=$(compare -metric AE "$work/$1.ppm" "$work/x-$2.png" null: 2>&1 || true)
    [[ $difference == 0 ]]
}
# The share of the screenshot's aligned 2 x 2 blocks whose four pixels are not all the same.
blocks_with_detail() {
    convert "$1" \( +clone -sample 50% -sample 200% \) -compose difference -composite \
        -separate -evaluate-sequence max -threshold 0 -scale 50% -threshold 0 \
        -format '%[fx:mean]' info:
}

# shows SIZE SCALE [VARIABLE=VALUE...]: the game started on an output of SIZE pixels at SCALE
# with the environment given shows the menu as X does at SIZE, then SIGTERM ends it with
# status 0. Its screenshot is left as wayland-SIZE-at-SCALE.png (-default.png without
# SDL_VIDEODRIVER).
shows() {
    local size=$1 scale=$2
    shift 2
    local name=wayland-$size-at-$scale
    (($# > 0)) || name+=-default
    output "$size" "$scale"
    (cd "$work/run" && exec "${player[@]}" env -i "${session[@]}" SDL_AUDIODRIVER=dummy "$@" \
        ./plimbo) >"$work/game.log" 2>&1 &
    game_pid=$!
    difference=
    within 60 wayland_menu "$name" "$size" ||
        fail "$name: the menu is not X's at $size: ${difference:-no screenshot: $(cat "$work/grim.log")} pixels differ"
    convert "$work/$name.ppm" -define png:compression-level=1 "$shots/$name.png"
    kill -TERM "$game_pid"
    ends_well "the game under sway" SIGTERM
}

shows 1920x1080 1 SDL_VIDEODRIVER=wayland
shows 3840x2160 2 SDL_VIDEODRIVER=wayland
ours=$(blocks_with_detail "$shots/wayland-3840x2160-at-2.png")
theirs=$(blocks_with_detail "$work/x-3840x2160.png")
echo "3840x2160 at scale 2: $ours of the aligned 2x2 blocks hold detail (X's screenshot: $theirs)"
awk -v ours="$ours" -v theirs="$theirs" 'BEGIN { exit !(ours == theirs && ours > 0.25) }' ||
    fail "3840x2160 at scale 2: a picture drawn for half the pixels"
shows 3840x2160 2

echo "PASS: under sway the menu was X's screenshot, pixel for pixel, at 1920x1080 scale 1 and" \
    "at 3840x2160 scale 2 (drawn at 2.80 in every pixel, with SDL_VIDEODRIVER=wayland and" \
    "unset), and SIGTERM ended the game with status 0"
