# Sourced by the scripts that drive the real window: a virtual X display of 1024 x 768 (or
# SIZE) on a free display number (Xvfb picks it and tells it), 24 bits a pixel unless SIZE
# says (as 1024x768x8). Sets DISPLAY and xvfb_pid; fails when Xvfb does not start within 5 s
# (its messages are in WORK/xvfb.log).
# Usage: plimbo_work_folder; plimbo_start_xvfb "$work" [SIZE, as 2048x1536 [XVFB_OPTION...]]
plimbo_start_xvfb() {
    local work=$1 size=${2:-1024x768}
    shift $(($# < 2 ? $# : 2))
    [[ $size == *x*x* ]] || size+=x24
    # The file of an earlier display in the same folder would be read before this one's
    # Xvfb has emptied it.
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp "$@" 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    local _
    for _ in $(seq 100); do
        [[ -s $work/display ]] && break
        sleep 0.05
    done
    [[ -s $work/display ]] || return 1
    export DISPLAY=":$(head -1 "$work/display")"
}

# A temporary folder in $work, removed on exit together with the game ($game_pid) and Xvfb.
plimbo_work_folder() {
    work=$(mktemp -d)
    xvfb_pid=
    game_pid=
    trap plimbo_cleanup EXIT
}

plimbo_cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
