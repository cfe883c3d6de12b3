#!/usr/bin/env bash
# Measures the game's sound through a real sound server, on demand: Debian's PulseAudio,
# started here with a null sink in a private runtime folder (scripts/pulse.sh), the game on its
# menu (the menu music playing) under Xvfb, and beside it plimbo-minimal-audio, an SDL2
# program that only plays silence with a buffer of 256 frames, the floor.
#   - latency: what the server reports for each program's stream (pactl list sink-inputs:
#     buffer plus sink), ten reads 0.3 s apart in each round; the largest and the median;
#   - CPU over 10 s in each round, as % of one core: the program's process and the server's.
# ROUNDS rounds, the programs taken in turn; with OTHER_GAME (an earlier build's plimbo) that
# one too, in the same rounds, so that before and after are measured alike.
# Goals: the game's latency at most 16 ms at its largest; its process at most 1.5% of a core.
#
#   bench/pulse.sh [BUILD_FOLDER [ROUNDS [OTHER_GAME]]]   (defaults: build, 3)
#
# Needs Xvfb, pulseaudio and pulseaudio-utils (pactl). About 15 s a program a round.
set -euo pipefail

build=$(realpath "${1:-build}")
rounds=${2:-3}
other=${3:+$(realpath "$3")}
game=$build/plimbo
minimal=$build/bench/plimbo-minimal-audio
for file in "$game" "$minimal" "$build/dat/plimbo.sdl" ${other:+"$other"}; do
    [[ -e $file ]] || { echo "missing $file: build first (cmake --build $build)" >&2; exit 1; }
done

source "$(dirname "$(realpath "$0")")/../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../scripts/pulse.sh"
plimbo_work_folder
trap 'plimbo_stop_pulse; plimbo_cleanup' EXIT
plimbo_start_xvfb "$work" || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
plimbo_start_pulse "$work" || { echo "PulseAudio did not start: $(cat "$work/pulse.log")" >&2; exit 1; }
plimbo_name_session_bus "$(id -u)"
mkdir -p "$work/run/dat"
cp "$build/dat/plimbo.sdl" "$work/run/dat/"
cd "$work/run"

# %.0f, not %d: mawk stops %d at 2^31, and the server may have spent seconds by then.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'; }

# One round of one program: LABEL NAME COMMAND...; NAME is its stream's application.name.
# Prints a line of its latencies (ms) and CPU (% of a core).
measure() {
    local label=$1 name=$2
    shift 2
    SDL_AUDIODRIVER=pulseaudio "$@" >"$work/$label.log" 2>&1 &
    game_pid=$!
    local latency="" end=$((SECONDS + 20))
    until [[ -n $latency ]]; do
        kill -0 "$game_pid" 2>/dev/null || { echo "$label ended early: $(cat "$work/$label.log")" >&2; exit 1; }
        ((SECONDS < end)) || { echo "$label has no stream on the server" >&2; exit 1; }
        sleep 0.2
        latency=$(plimbo_stream_latency "$name")
    done
    sleep 3  # past the start-up, whose first reads on a null sink are of hundreds of ms
    local reads=()
    for _ in $(seq 10); do
        reads+=("$(plimbo_stream_latency "$name")")
        sleep 0.3
    done
    local own_before server_before own_after server_after
    own_before=$(cpu_ns "$game_pid")
    server_before=$(cpu_ns "$pulse_pid")
    sleep 10
    own_after=$(cpu_ns "$game_pid")
    server_after=$(cpu_ns "$pulse_pid")
    kill -0 "$pulse_pid" 2>/dev/null || { echo "PulseAudio has ended: $(cat "$work/pulse.log")" >&2; exit 1; }
    kill "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=
    [[ -n ${PLIMBO_PULSE_READS:-} ]] && echo "$label: ${reads[*]}"
    printf '%s\n' "${reads[@]}" | sort -n | awk -v l="$label" \
        -v own="$((own_after - own_before))" -v server="$((server_after - server_before))" '
        { v[NR] = $1 / 1000 }
        END {
            printf "%-14s latency largest %5.1f ms, median %5.1f; CPU: its process %.2f%%, the server %.2f%%\n",
                l, v[NR], v[int((NR + 1) / 2)], own / 1e8 / 10, server / 1e8 / 10
        }'
}

echo "== Through PulseAudio (null sink), the menu: the stream's latency and CPU, $rounds rounds"
for round in $(seq "$rounds"); do
    measure plimbo Plimbo "$game"
    [[ -n $other ]] && measure "plimbo (other)" Plimbo "$other"
    measure minimal "Plimbo minimal audio" "$minimal"
done
