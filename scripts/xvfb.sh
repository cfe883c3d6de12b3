# Sourced by the scripts that drive the real window: a virtual X display of 1024 x 768 (or
# SIZE) on a free display number (Xvfb picks it and tells it), 24 bits a pixel unless SIZE
# says (as 1024x768x8). Sets DISPLAY and xvfb_pid; fails when Xvfb ends or has not started
# within 30 s (its messages are in WORK/xvfb.log).
# Usage: plimbo_work_folder; plimbo_start_xvfb "$work" [SIZE, as 2048x1536 [XVFB_OPTION...]]
#
# -noreset: otherwise the server starts afresh each time its last client has gone, and a
# client that connects meanwhile is refused. A probe that comes and goes before the game has
# connected (xdotool looking for its window) is such a last client: on a busy machine the
# game then found no display (1 start in 100 on two busy cores; none in 100 with -noreset).
plimbo_start_xvfb() {
    local work=$1 size=${2:-1024x768}
    shift $(($# < 2 ? $# : 2))
    [[ $size == *x*x* ]] || size+=x24
    # Gone first: a second server's file is made afresh only once its process has started,
    # and until then the first one's number would be read (9 second starts in 200 on two busy
    # cores gave a display that was not there, or none).
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset "$@" 3>"$work/display" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    local end=$((SECONDS + 30))
    until [[ -s $work/display ]]; do
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        ((SECONDS < end)) || return 1
        sleep 0.05
    done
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

# For the benchmarks: with no session bus named, D-Bus (which SDL starts) looks where one
# usually lives, $XDG_RUNTIME_DIR/bus, and then forks to run dbus-launch. Where none is
# installed (a virtual display in CI) that fork can only fail, after some 3 ms of each
# program's start-up; naming the usual place alone, for every program measured alike, finds
# the same bus there, or none, at once. A desktop's named bus, or an installed dbus-launch, is
# left as it is. Usage: plimbo_name_session_bus UID (the user the programs run as).
plimbo_name_session_bus() {
    [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] && return 0
    [[ -x /usr/bin/dbus-launch ]] || command -v dbus-launch >/dev/null && return 0
    local folder=/run/user/$1
    # A folder of plain characters only: others would need escaping in a D-Bus address.
    [[ ${XDG_RUNTIME_DIR:-} =~ ^/[A-Za-z0-9_/.-]*$ ]] && folder=$XDG_RUNTIME_DIR
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/bus
}
