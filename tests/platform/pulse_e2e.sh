#!/usr/bin/env bash
# What a player hears through a real sound server: the real game under a virtual X display,
# playing through Debian's PulseAudio started here with a null sink (scripts/pulse.sh), and
# what reaches the sink recorded from its monitor (parec). The menu music, the start fanfare
# and a game's shifts and fast drop are each heard there as the mixer plays them; the
# game's stream is one the server gives a short latency (at most 16 ms, buffer plus sink, at
# its largest over ten reads). The null sink's own pace is too loose to time single keys
# through it: audio_e2e.sh times them on SDL's disk driver.
#
#   pulse_e2e.sh GAME SOUND_LIBRARY AUDIO_CHECK
#
# Needs Xvfb, xdotool, pulseaudio and pulseaudio-utils (pactl, parec).
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
check=$(realpath "$3")

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/pulse.sh"
needs Xvfb xdotool pulseaudio pactl parec
plimbo_work_folder
recorder_pid=
trap '[[ -n $recorder_pid ]] && kill "$recorder_pid" 2>/dev/null; plimbo_stop_pulse; plimbo_cleanup' EXIT

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
plimbo_start_pulse "$work" || fail "PulseAudio did not start: $(cat "$work/pulse.log")"
mkdir -p "$work/run/dat"
cp "$library" "$work/run/dat/plimbo.sdl"

parec -d null.monitor --raw --format=s16le --rate=44100 --channels=2 >"$work/heard.raw" &
recorder_pid=$!

echo "== The menu, then a game, through PulseAudio"
run_game "$work/run" SDL_AUDIODRIVER=pulseaudio
within 30 find_window || fail "no window named Plimbo within 30 s"
latency=
within 20 eval 'latency=$(plimbo_stream_latency Plimbo); [[ -n $latency ]]' ||
    fail "the game has no stream on the server: $(cat "$work/game.log")"
# Past the start-up, whose first reads on a null sink are of hundreds of ms.
sleep 3
largest=0
for _ in $(seq 10); do
    latency=$(plimbo_stream_latency Plimbo)
    ((latency > largest)) && largest=$latency
    sleep 0.2
done
echo "the server's latency for the game's stream: at most $((largest / 1000)) ms over ten reads"
((largest <= 16000)) || fail "the game's stream has a latency of $largest us, over 16 ms"

xdotool key F1
sleep 2.2  # the start fanfare
for key in Left Right Down; do
    xdotool key "$key"
    sleep 0.6
done
xdotool key Escape
sleep 0.3
kill -0 "$game_pid" 2>/dev/null && xdotool key Escape
ends_well
sleep 0.3
kill "$recorder_pid"
wait "$recorder_pid" 2>/dev/null || true
recorder_pid=
"$check" heard "$work/heard.raw" "$library" 10 2 7 6 ||
    fail "the game's sounds were not heard on the sink's monitor as the mixer made them"

echo "PASS: through PulseAudio, the game's stream at most $((largest / 1000)) ms late by the" \
    "server's account, and the menu music, the fanfare, shifts and a fast drop heard" \
    "on the sink's monitor as made"
