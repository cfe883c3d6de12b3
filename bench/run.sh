#!/usr/bin/env bash
# Measures the real game under Xvfb at 1024 x 768 beside its peers, on demand: a minimal SDL2
# program set up as the game sets up SDL (plimbo-minimal-sdl) and LTris when it is installed
# (/usr/games/ltris, Debian's `ltris`).
#   - start-up: milliseconds from the process's start to its first frame on the screen and to
#     the last change of its first second, watched with XDamage (plimbo-frame-watch), RUNS
#     runs of each program taken in turn, without a window manager and under openbox; min /
#     median / max, and the game's medians over the others' from the same runs;
#   - key to screen: 50 presses (F2 and Enter on the game's menu: the high-score table shown
#     and put away; Down and Up in LTris's menu), milliseconds to the first changed pixel;
#   - memory: peak (VmHWM) and steady (VmRSS) resident memory on the menu, and after a game
#     (fast drops, then the high-score table);
#   - the first frame, key to screen and memory again on screens of 1920 x 1080, 2048 x 1536
#     and 3840 x 2160, where the game draws at 1.40, 2 and 2.80;
#   - idle CPU on the menu over 10 s, and CPU in a game over 8 s, as % of one core; the game's
#     also with a game pad plugged in (plimbo-pad-play: the game with SDL's virtual pad, which
#     the build makes with its tests), the pad at rest on the menu;
#   - quitting: milliseconds from Esc on the menu to the end of the process, with a pad
#     plugged in and without;
#   - plimbo_bench's full frame of the game screen, decoding every picture, the game tick and
#     the mixer.
# Goals: the game's first frame at a median of no more than 1.3 times the minimal program's
# and under LTris's, with and without a window manager; key to screen at a median under 2 ms
# and no press over 20 ms; peak memory in a game under LTris's; idle CPU under 0.5%. On the
# larger screens: the first frame at or under the minimal program's and under LTris's, key
# to screen at a median under 4 ms and no press over 16 ms, peak memory in a game under
# LTris's at 1920 x 1080 and under twice LTris's at 3840 x 2160; quitting within 150 ms, with a
# pad plugged in as without.
#
#   bench/run.sh [BUILD_FOLDER [RUNS]]        (defaults: build, 9 runs)
#
# With fewer than 5 runs it takes a quick look (as the test command does, to see that it
# works, in about a minute on two cores): 20 key presses instead of 50, the peers only in the
# start-up and on the 1920 x 1080 screen, idle CPU over 5 s, of the larger screens only that
# one, each Google benchmark once.
# Started by root (as in CI), it runs the programs as the user nobody, as players run them:
# Xlib, for one, keeps no cache of its compose table for root.
# Needs Xvfb, openbox and xdotool. Nothing else should run on the cores it runs on: pin it
# with taskset on a busy machine.
set -euo pipefail

build=$(realpath "${1:-build}")
runs=${2:-9}
game=$build/plimbo
watch=$build/bench/plimbo-frame-watch
minimal=$build/bench/plimbo-minimal-sdl
bench=$build/bench/plimbo_bench
for file in "$game" "$watch" "$minimal" "$bench" "$build/dat/plimbo.sdl"; do
    [[ -e $file ]] || { echo "missing $file: build first (cmake --build $build)" >&2; exit 1; }
done
ltris=/usr/games/ltris
[[ -x $ltris ]] || ltris=
padplay=$build/plimbo-pad-play
[[ -x $padplay ]] || padplay=
quick=
((runs < 5)) && quick=yes
presses=$([[ -n $quick ]] && echo 20 || echo 50)
idle_seconds=$([[ -n $quick ]] && echo 5 || echo 10)

source "$(dirname "$(realpath "$0")")/../scripts/xvfb.sh"
plimbo_work_folder
wm_pid=
trap '[[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null; plimbo_cleanup' EXIT

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
mkdir -p "$work/run/dat"
cp "$build/dat/plimbo.sdl" "$work/run/dat/"
cd "$work/run"
# LTris keeps its settings in ~/.lgames: a home of its own, so that a player's are not used.
export HOME=$work/home
mkdir -p "$HOME"
# Run by root, the programs (and the watcher that starts them) run as nobody, in folders of
# nobody's, from copies that nobody can reach wherever the build folder is.
player=
if ((EUID == 0)) && id nobody >/dev/null 2>&1; then
    player=nobody
    mkdir -p "$work/bin"
    cp "$game" "$minimal" "$watch" ${padplay:+"$padplay"} "$work/bin/"
    game=$work/bin/plimbo
    [[ -n $padplay ]] && padplay=$work/bin/plimbo-pad-play
    minimal=$work/bin/plimbo-minimal-sdl
    watch=$work/bin/plimbo-frame-watch
    chmod go+x "$work"
    chown -R "$player" "$work/run" "$HOME"
fi
plimbo_name_session_bus "$(id -u ${player:+"$player"})"
# as_player COMMAND...: becomes COMMAND, run as the player (the same process).
as_player() {
    if [[ -n $player ]]; then
        exec setpriv --reuid="$player" --regid="$(id -g "$player")" --clear-groups "$@"
    fi
    exec "$@"
}

programs=(plimbo minimal)
[[ -n $ltris ]] && programs+=(ltris)
command_of() {
    case $1 in
        plimbo) echo "$game" ;;
        plimbo-pad) echo "$padplay" ;;
        minimal) echo "$minimal" ;;
        ltris) echo "$ltris" ;;
    esac
}
window_of() {
    case $1 in
        plimbo | plimbo-pad) echo '^Plimbo$' ;;
        minimal) echo '^Plimbo minimal$' ;;
        ltris) echo '^LTris$' ;;
    esac
}
label_of() {
    case $1 in
        plimbo) echo "Plimbo" ;;
        plimbo-pad) echo "Plimbo, a pad in" ;;
        minimal) echo "minimal SDL2 program" ;;
        ltris) echo "LTris" ;;
    esac
}

# "min / median / max" of the numbers on standard input.
spread() {
    sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "none"; exit }
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f / %.1f / %.1f", v[1], m, v[NR] }'
}
median() { spread | awk -F' / ' '{ print $2 }'; }

start_xvfb() {
    plimbo_start_xvfb "$work" "${1:-1024x768}" ||
        { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
}
stop_xvfb() {
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

# Start-up, RUNS runs of every program in turn; prints a table under the heading $1.
startup() {
    local heading=$1 mode=$2 program k
    for program in "${programs[@]}"; do : >"$work/$mode.$program"; done
    for ((k = 0; k < runs; ++k)); do
        for program in "${programs[@]}"; do
            (as_player "$watch" start "$(command_of "$program")" 2>/dev/null) |
                awk '{ print $2, $4 }' >>"$work/$mode.$program" || true
        done
    done
    echo "== $heading ($runs runs each, taken in turn; min / median / max, ms)"
    for program in "${programs[@]}"; do
        printf '%-22s first frame %-22s last change in 1 s %s\n' "$(label_of "$program"):" \
            "$(awk '$1 != "none" { print $1 }' "$work/$mode.$program" | spread)" \
            "$(awk '$2 != "none" { print $2 }' "$work/$mode.$program" | spread)"
    done
    local ours theirs
    ours=$(awk '{ print $1 }' "$work/$mode.plimbo" | median)
    for program in "${programs[@]:1}"; do
        theirs=$(awk '{ print $1 }' "$work/$mode.$program" | median)
        awk -v a="$ours" -v b="$theirs" -v l="$(label_of "$program")" \
            'BEGIN { printf "Plimbo / %s, median first frame: %.2f\n", l, a / b }'
    done
}

start_xvfb
startup "First frame, no window manager" plain

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
startup "First frame under openbox" openbox
kill "$wm_pid" 2>/dev/null || true
wait "$wm_pid" 2>/dev/null || true
wm_pid=
# A fresh server: the window manager's last focus would keep keys from windows that do not
# take it themselves.
stop_xvfb
start_xvfb

echo "== Key to screen ($presses presses; min / median / max, ms; presses over 20 ms)"
keys() {
    local label=$1 names=$2 command=$3
    (as_player "$watch" keys --keys "$names" --count "$presses" "$command" 2>/dev/null) |
        awk '{ print $2 }' >"$work/keys" || true
    printf '%-22s %s, %d over 16 ms, %d over 20 ms, %d unanswered\n' "$label:" \
        "$(grep -v none "$work/keys" | spread)" "$(awk '$1 != "none" && $1 > 16' "$work/keys" | wc -l)" \
        "$(awk '$1 != "none" && $1 > 20' "$work/keys" | wc -l)" "$(grep -c none "$work/keys" || true)"
}
keys "Plimbo (F2, Enter)" F2,Return "$game"
[[ -n $ltris && -z $quick ]] && keys "LTris (Down, Up)" Down,Up "$ltris"

# Nanoseconds a process's threads have run, to the nanosecond (the scheduler's own count;
# /proc/PID/stat counts whole clock ticks of 10 ms, too coarse for a fraction of a percent).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
status_mb() {
    awk -v f="$2:" '$1 == f { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null ||
        echo "(ended)"
}

# Starts a program (the game with a pad plugged in: plimbo-pad) and waits until its window is
# there and its start-up done.
launch() {
    local program=$1 _
    local arguments=()
    [[ $program == plimbo-pad ]] && arguments=(--plugged)
    (as_player "$(command_of "$program")" "${arguments[@]}" </dev/null >/dev/null 2>&1) &
    game_pid=$!
    local window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "$(window_of "$program")" 2>/dev/null) && break
        sleep 0.1
    done
    # The keys go to it, also when it does not take the focus itself (LTris).
    [[ -n $window ]] && { xdotool windowfocus "${window%%$'\n'*}" 2>/dev/null || true; }
    sleep 1
}
finish() {
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
}

# Plays: the game's fast drops for 6 s, then the high-score table (Esc, F2); LTris's demo
# game from its New Game menu, for 6 s.
play() {
    case $1 in
        plimbo)
            xdotool key F1
            for _ in $(seq 30); do
                xdotool key Down
                sleep 0.2
            done
            xdotool key Escape
            sleep 0.3
            xdotool key F2
            sleep 0.5
            ;;
        ltris)
            for key in Down Return Down Return; do
                xdotool key "$key"
                sleep 0.4
            done
            sleep 6
            ;;
    esac
}

echo "== Memory (MB; peak: the most resident at any time, steady: resident at the end)"
memory() {
    local program=$1 label menu_peak menu_now
    label=$(label_of "$program")
    launch "$program"
    menu_peak=$(status_mb "$game_pid" VmHWM)
    menu_now=$(status_mb "$game_pid" VmRSS)
    if [[ $program == minimal ]]; then
        printf '%-22s one frame: peak %s, steady %s (%s shared with the X server)\n' "$label:" \
            "$menu_peak" "$menu_now" "$(status_mb "$game_pid" RssShmem)"
    else
        play "$program"
        printf '%-22s on the menu: peak %s, steady %s; after a game: peak %s, steady %s (%s shared with the X server)\n' \
            "$label:" "$menu_peak" "$menu_now" "$(status_mb "$game_pid" VmHWM)" \
            "$(status_mb "$game_pid" VmRSS)" "$(status_mb "$game_pid" RssShmem)"
    fi
    finish
}
for program in "${programs[@]}"; do
    [[ $program == ltris && -n $quick ]] || memory "$program"
done

echo "== Idle CPU on the menu over $idle_seconds s (% of one core)"
idle() {
    local program=$1 label before after
    label=$(label_of "$program")
    launch "$program"
    # A pad plugged in is read at once for 5 s, then at rest.
    [[ $program == plimbo-pad ]] && sleep 5
    before=$(cpu_ns "$game_pid")
    sleep "$idle_seconds"
    after=$(cpu_ns "$game_pid")
    awk -v t="$((after - before))" -v l="$label" -v s="$idle_seconds" \
        -v th="$(awk '/^Threads:/ { print $2 }' "/proc/$game_pid/status")" \
        'BEGIN { printf "%-22s %.2f%%, %d threads\n", l ":", 100 * t / 1e9 / s, th }'
    finish
}
idle plimbo
[[ -n $padplay ]] && idle plimbo-pad
[[ -n $ltris && -z $quick ]] && idle ltris

# Quitting: Esc on the menu to the end of the process, the game without a pad and with one
# plugged in (opened by SDL's game controller subsystem, which SDL closes on the way out).
echo "== Quit, Esc on the menu to the process's end ($runs runs each; min / median / max, ms)"
quit_time() {
    local program=$1 _ from
    for _ in $(seq "$runs"); do
        launch "$program"
        from=$(date +%s%N)
        xdotool key Escape
        wait "$game_pid" 2>/dev/null || true
        game_pid=
        echo $((($(date +%s%N) - from) / 1000000))
    done | spread | awk -v l="$(label_of "$program")" '{ printf "%-22s %s\n", l ":", $0 }'
}
quit_time plimbo
[[ -n $padplay ]] && quit_time plimbo-pad

# CPU while a game runs by itself (the game's falling pieces, LTris's demo game), over 8 s.
if [[ -z $quick ]]; then
    echo "== CPU in a game over 8 s (% of one core)"
    in_game() {
        local program=$1 before after
        launch "$program"
        case $program in
            plimbo | plimbo-pad) xdotool key F1 ;;
            ltris) for key in Down Return Down Return; do
                xdotool key "$key"
                sleep 0.4
            done ;;
        esac
        sleep 0.5
        before=$(cpu_ns "$game_pid")
        sleep 8
        after=$(cpu_ns "$game_pid")
        awk -v t="$((after - before))" -v l="$(label_of "$program")" \
            'BEGIN { printf "%-22s %.2f%%\n", l ":", 100 * t / 1e9 / 8 }'
        finish
    }
    in_game plimbo
    [[ -n $padplay ]] && in_game plimbo-pad
    [[ -n $ltris ]] && in_game ltris
fi

stop_xvfb
# The same on larger screens, where the game draws at 1.40, 2 and 2.80: the first frame, key
# to screen and memory in a game beside LTris's, whose window stays 640 x 480, and the
# minimal program's, whose window covers the screen as the game's does. The window's
# framebuffer, which SDL shares with the X server, is counted in the resident memory: 7.9 MB
# of it at 1920 x 1080, 31.6 MB at 3840 x 2160.
larger_screen() {
    local size=$1 label=$2 program
    start_xvfb "$size"
    startup "First frame on a $size screen ($label), no window manager" "plain-$size"
    echo "== Key to screen on a $size screen ($presses presses; min / median / max, ms)"
    keys "Plimbo (F2, Enter)" F2,Return "$game"
    echo "== Memory on a $size screen (MB)"
    for program in "${programs[@]}"; do memory "$program"; done
    stop_xvfb
}
if [[ -z $quick ]]; then
    larger_screen 1920x1080 "drawn at 1.40"
    larger_screen 2048x1536 "drawn at 2"
    larger_screen 3840x2160 "drawn at 2.80"
else
    larger_screen 1920x1080 "drawn at 1.40"
fi

echo "== Full frame of the game screen; decoding every picture at 1x, 2x and 3x; the menu picture made at each scale; the game tick; mixing"
repetitions=$([[ -n $quick ]] && echo 1 || echo 5)
"$bench" --benchmark_filter='cells:616|DecodeAllPictures|MakeMenuPicture|GameTick|Mix' \
    --benchmark_repetitions=$repetitions --benchmark_report_aggregates_only=true
echo "== Done in $SECONDS s"
