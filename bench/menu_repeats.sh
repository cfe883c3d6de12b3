#!/usr/bin/env bash
# Measures where the menu music's repeats land on its bar grid, on demand. The attract
# animation's timer asks for the music every 100 ms, so each repeat starts up to a tenth of a
# second (and a device buffer) after the music's end; the music ends that much before its
# last bar is out, so that on average the repeat starts on the downbeat. INSTANCES games run
# at once on one virtual display (1024 x 768, no window manager), each playing through SDL's
# disk audio driver in real time into a file of its own, until each has heard the music begin
# again REPEATS times (44 s each); plimbo-audio-check then finds every new start, sample for
# sample, and how late it falls on the downbeat that the start before it sets.
# Goal: under 20 ms late on average, over at least ten repeats.
#
#   bench/menu_repeats.sh [BUILD_FOLDER [INSTANCES [REPEATS]]]   (defaults: build, 10, 1)
#
# Needs Xvfb. About 50 s for one repeat each.
set -euo pipefail

build=$(realpath "${1:-build}")
instances=${2:-10}
repeats=${3:-1}
game=$build/plimbo
check=$build/src/platform/plimbo-audio-check
library=$build/dat/plimbo.sdl
for file in "$game" "$check" "$library"; do
    [[ -e $file ]] || { echo "missing $file: build first (cmake --build $build)" >&2; exit 1; }
done

source "$(dirname "$(realpath "$0")")/../scripts/xvfb.sh"
plimbo_work_folder
pids=()
trap 'for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; plimbo_cleanup' EXIT
plimbo_name_session_bus "$(id -u)"
plimbo_start_xvfb "$work" || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }

# The bytes of output (16-bit stereo at 44,100 Hz) that hold the music's first play (22 bars
# of 2 s) and REPEATS more starts after it, the last with its first second.
needed=$(((repeats * 44 + 1) * 176400))

echo "== $instances games on the menu, each until it has heard the music start again $repeats times"
for k in $(seq "$instances"); do
    mkdir -p "$work/run$k/dat"
    cp "$library" "$work/run$k/dat/"
    (cd "$work/run$k" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/menu$k.raw" \
        "$game") >"$work/game$k.log" 2>&1 &
    pids+=($!)
done
end=$((SECONDS + repeats * 50 + 80))
for k in $(seq "$instances"); do
    until (($(stat -c %s "$work/menu$k.raw" 2>/dev/null || echo 0) >= needed)); do
        kill -0 "${pids[k - 1]}" 2>/dev/null || { echo "game $k ended early:" >&2; cat "$work/game$k.log" >&2; exit 1; }
        ((SECONDS < end)) || { echo "game $k played too little in time" >&2; exit 1; }
        sleep 1
    done
done
for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
pids=()

"$check" repeats "$library" 10 2 "$((instances * repeats))" "$work"/menu*.raw
echo "Goal: under 20 ms late on average"
