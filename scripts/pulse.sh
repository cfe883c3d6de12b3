# Sourced by the scripts that play through a real sound server: Debian's PulseAudio started
# for them alone, with a null sink ("null", heard on its monitor "null.monitor") and no
# configuration of its own (-n), in a private XDG_RUNTIME_DIR under WORK, so that it meets
# no server of a desktop's; it runs as root too. Sets XDG_RUNTIME_DIR and pulse_pid; fails
# when it has not answered within 20 s (its messages are in WORK/pulse.log). Stop it with
# plimbo_stop_pulse.
# Usage: plimbo_start_pulse "$work"
plimbo_start_pulse() {
    local work=$1
    export XDG_RUNTIME_DIR=$work/pulse-runtime
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio -n --daemonize=no --exit-idle-time=-1 -L "module-null-sink sink_name=null" \
        -L module-native-protocol-unix >"$work/pulse.log" 2>&1 &
    pulse_pid=$!
    local end=$((SECONDS + 20))
    until pactl info >/dev/null 2>&1; do
        kill -0 "$pulse_pid" 2>/dev/null || return 1
        ((SECONDS < end)) || return 1
        sleep 0.1
    done
}

plimbo_stop_pulse() {
    [[ -n ${pulse_pid:-} ]] && kill "$pulse_pid" 2>/dev/null || true
    pulse_pid=
}

# The latency the server reports for the stream of the program named NAME (its
# application.name), buffer plus sink, in microseconds; empty when it has no stream.
# Usage: plimbo_stream_latency NAME
plimbo_stream_latency() {
    LC_ALL=C pactl list sink-inputs | awk -v name="$1" '
        /^Sink Input #/ { buffer = ""; sink = "" }
        /Buffer Latency:/ { buffer = $3 }
        /Sink Latency:/ { sink = $3 }
        /application.name = / {
            value = $0; sub(/.*application.name = "/, "", value); sub(/"$/, "", value)
            if (value == name) { print buffer + sink; exit }
        }'
}
