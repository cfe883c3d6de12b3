# Sourced, after scripts/xvfb.sh, by the scripts that drive the real game: failing with the
# game's output, polling while the game runs, finding its window, screenshots, starting it in
# a working folder and seeing it end. They use $work, $game, $game_pid and $shots.

# What fail shows after its message: the file fail_log (default: the game's output in
# $work/game.log; empty: nothing), titled fail_log_title, its last fail_log_lines lines (all
# when unset).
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

# The game's window, in $window.
window=
find_window() { window=$(xdotool search --name '^Plimbo$' 2>/dev/null | head -1) && [[ -n $window ]]; }

# The whole screen as $shots/NAME.png.
# Written with zlib's fastest level: a screen of 3840 x 2160 takes a third of the time.
shot() { xwd -root -silent | convert xwd:- -define png:compression-level=1 "png:$shots/$1.png"; }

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

# Waits up to 5 s for WHO ($game_pid; default "the game") to end after KEYS (default "Esc"),
# and fails unless it ended with status 0.
ends_well() {
    local who=${1:-the game} keys=${2:-Esc} status=0 _
    for _ in $(seq 50); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$game_pid" 2>/dev/null && fail "$who did not end within 5 s of $keys"
    wait "$game_pid" || status=$?
    game_pid=
    ((status == 0)) || fail "$who ended with status $status"
}
