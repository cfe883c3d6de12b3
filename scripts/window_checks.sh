# Sourced, after scripts/xvfb.sh, by the scripts that drive the real game: failing with the
# game's output, polling while the game runs, finding its window, screenshots and what they
# show, starting it in a working folder and seeing it end. They use $work, $game, $game_pid
# and $shots, and to compare with the artwork $art (the build's renderings) and $s (the scale).

# Fails at once, before anything starts, unless every program named is installed.
needs() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
    done
}

# What fail shows after its message: the file fail_log (default: the game's output in
# $work/game.log; empty: nothing), titled fail_log_title, its last fail_log_lines lines (all
# when unset); then what Xvfb said ($work/xvfb.log), so that a failure by chance explains
# itself.
fail() {
    echo "FAIL: $*" >&2
    local log=${fail_log-${work:-}/game.log} title=${fail_log_title:-}
    [[ -n $title ]] || title="the game's output"
    if [[ -n $log && -s $log ]]; then
        echo "--- $title:" >&2
        if [[ -n ${fail_log_lines:-} ]]; then
            tail -n "$fail_log_lines" "$log" >&2
        else
            cat "$log" >&2
        fi
    fi
    if [[ -n ${work:-} && -s $work/xvfb.log ]]; then
        echo "--- Xvfb's output:" >&2
        cat "$work/xvfb.log" >&2
    fi
    exit 1
}

# Polls a test for up to $1 seconds while the game runs; fails at once if the game ends.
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

# The game's window, in $window, once it is on the screen: a key sent before the window is
# mapped (a busy machine) goes elsewhere and is lost.
window=
find_window() {
    window=$(xdotool search --onlyvisible --name '^Plimbo$' 2>/dev/null | head -1) &&
        [[ -n $window ]]
}

# The whole screen as $shots/NAME.png.
# Written with zlib's fastest level: a screen of 3840 x 2160 takes a third of the time.
shot() { xwd -root -silent | convert xwd:- -define png:compression-level=1 "png:$shots/$1.png"; }

# Pixels that differ between the rectangle W x H at (X, Y), in window pixels, of a screenshot
# and the rectangle at (AX, AY) of a picture rendered at the scale s:
#   differ SHOT X Y W H PICTURE AX AY
differ() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 picture=$6 ax=$7 ay=$8
    local source="$shots/$name.png"
    # A quick screenshot, the display's own dump of it (half_unrolled), is read as it is.
    [[ -f $work/$name.xwd ]] && source="xwd:$work/$name.xwd"
    convert "$source" -crop "$((w * s))x$((h * s))+$((x * s))+$((y * s))" +repage \
        "$work/a.png"
    convert "$art/${s}x/$picture.png" -alpha off \
        -crop "$((w * s))x$((h * s))+$((ax * s))+$((ay * s))" +repage "$work/b.png"
    compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true
}
# Takes screenshots until the rectangle equals (or, with "!" first, no longer equals) the
# picture there.
until_shows() {
    local expect=same
    [[ $1 == "!" ]] && { expect=other; shift; }
    shot "$1" || return 1
    local d
    d=$(differ "$@")
    if [[ $expect == same ]]; then [[ $d == 0 ]]; else [[ $d != 0 ]]; fi
}
# Pixels of a rectangle (window pixels) of a screenshot that pass an -fx test such as
# 'r>0.8&&b<0.4', as a whole number.
count() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 test=$6
    convert "$shots/$name.png" -crop "$((w * s))x$((h * s))+$((x * s))+$((y * s))" +repage \
        -fx "($test)?1:0" -format '%[fx:round(mean*w*h)]' info:
}

# Takes the screenshot NAME until a message box is up in the middle of a 1024 x 768 screen, or
# (message_box_gone) none is: its caption bar is the only dark blue of that colour there.
caption_bar_pixels() {
    convert "$shots/$1.png" -crop 300x200+362+284 +repage \
        -fx 'r<0.05&&abs(g-0.141)<0.01&&abs(b-0.416)<0.01?1:0' -format '%[fx:round(mean*w*h)]' info:
}
message_box_up() { shot "$1" && (($(caption_bar_pixels "$1") > 100)); }
message_box_gone() { shot "$1" && (($(caption_bar_pixels "$1") == 0)); }

# Starts $game in FOLDER with the environment NAME=VALUE ..., its output in $work/game.log,
# its process in $game_pid. In a sanitizer build, leaks inside the system libraries are not
# the game's.
plimbo_lsan_suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../tests/platform/lsan.supp")
run_game() {
    local folder=$1
    shift
    (cd "$folder" && exec env "$@" \
        LSAN_OPTIONS="suppressions=$plimbo_lsan_suppressions:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
        "$game") >"$work/game.log" 2>&1 &
    game_pid=$!
}

# Waits up to 20 s (on a busy machine the keys and the shutdown take their time) for WHO
# ($game_pid; default "the game") to end after KEYS (default "Esc"), and fails unless it
# ended with status 0.
ends_well() {
    local who=${1:-the game} keys=${2:-Esc} status=0 end=$((SECONDS + 20))
    while kill -0 "$game_pid" 2>/dev/null && ((SECONDS < end)); do
        sleep 0.1
    done
    kill -0 "$game_pid" 2>/dev/null && fail "$who did not end within 20 s of $keys"
    wait "$game_pid" || status=$?
    game_pid=
    ((status == 0)) || fail "$who ended with status $status"
}
