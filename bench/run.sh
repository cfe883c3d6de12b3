#!/usr/bin/env bash
# Measures the real game under Xvfb (1024 x 768, no window manager), on demand:
#   - time from process start to the first frame on the screen (plimbo-startup-bench),
#   - idle CPU on the menu over 10 s, as % of one core (from /proc/PID/stat),
#   - peak resident memory (VmHWM) on the menu, and after 10 s of a game with the high-score
#     panel shown, at 1024 x 768 and on a 2048 x 1536 screen (drawn at twice the size),
#   - one full frame of the game screen with all 616 cells shown, at 1x and 2x, and decoding every
#     built-in picture at 1x and at 2x (plimbo_bench).
# Goals: first frame < 100 ms, idle CPU < 1%, peak memory < 40 MB (in a game at 2x: < 60 MB),
# full frame < 2 ms, decoding every picture at 1x < 15 ms.
#
#   bench/run.sh [BUILD_FOLDER]        (default: build)
#
# Needs Xvfb and xdotool. For comparison it also measures the idle CPU with SDL's
# OpenGL-backed window framebuffer, which the game switches off.
set -euo pipefail

build=$(realpath "${1:-build}")
game=$build/plimbo
startup=$build/bench/plimbo-startup-bench
draw=$build/bench/plimbo_bench
for file in "$game" "$startup" "$draw" "$build/dat/plimbo.sdl"; do
    [[ -e $file ]] || { echo "missing $file: build first (cmake --build $build)" >&2; exit 1; }
done

source "$(dirname "$(realpath "$0")")/../scripts/xvfb.sh"
plimbo_work_folder

plimbo_start_xvfb "$work" || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$work/run/dat"
cp "$build/dat/plimbo.sdl" "$work/run/dat/"
cd "$work/run"

echo "== First frame (5 runs)"
for _ in 1 2 3 4 5; do "$startup"; done

ticks=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

idle() {
    local label=$1
    shift
    env "$@" "$game" >/dev/null 2>&1 &
    game_pid=$!
    for _ in $(seq 100); do
        xdotool search --name '^Plimbo$' >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 1  # start-up done, menu shown
    local before after threads hwm
    before=$(cpu_ticks "$game_pid")
    sleep 10
    after=$(cpu_ticks "$game_pid")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$game_pid/status")
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status")
    xdotool key Escape
    wait "$game_pid" || true
    game_pid=
    awk -v t="$((after - before))" -v hz="$ticks" -v th="$threads" -v kb="$hwm" -v l="$label" \
        'BEGIN { printf "%s: idle CPU %.2f%% of one core over 10 s, %d threads, peak memory %.1f MB\n", l, 100 * t / hz / 10, th, kb / 1024 }'
}

echo "== Idle on the menu"
idle "plimbo"
idle "plimbo with SDL's OpenGL framebuffer (SDL_FRAMEBUFFER_ACCELERATION=1)" \
    SDL_FRAMEBUFFER_ACCELERATION=1

# Peak memory after the menu, 6 s of a game (fast drops, far from its end) and the high-score
# panel (F2 on the way back): every screen's pictures made once.
in_game() {
    local label=$1
    "$game" >/dev/null 2>&1 &
    game_pid=$!
    for _ in $(seq 100); do
        xdotool search --name '^Plimbo$' >/dev/null 2>&1 && break
        sleep 0.1
    done
    sleep 1
    xdotool key F1
    for _ in $(seq 30); do
        xdotool key Down
        sleep 0.2
    done
    xdotool key Escape
    sleep 0.3
    xdotool key F2
    sleep 0.5
    local hwm
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$game_pid/status")
    xdotool key Return
    sleep 0.3
    xdotool key Escape
    for _ in $(seq 50); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" || true
    game_pid=
    awk -v kb="$hwm" -v l="$label" 'BEGIN { printf "%s: peak memory %.1f MB\n", l, kb / 1024 }'
}

echo "== Memory in a game at 1024x768"
in_game "plimbo at 1024x768, menu, game and high-score panel"
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
plimbo_start_xvfb "$work" 2048x1536 || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
echo "== First frame at 2048x1536 (3 runs)"
for _ in 1 2 3; do "$startup"; done
in_game "plimbo at 2048x1536 (drawn at 2x), menu, game and high-score panel"

echo "== Full frame of the game screen; decoding every picture at 1x and at 2x"
"$draw" --benchmark_filter='cells:616|DecodeAllPictures' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
