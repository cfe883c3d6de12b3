#!/usr/bin/env bash
# The sound library changed on disk while the menu music plays, as the real game hears it
# through SDL's disk audio driver, which writes the mixed output to a file. Written over in
# place (dd), written over and its old dates put back (utime), copied over with its dates kept
# (cp --preserve=timestamps), cut short and grown again with its old dates, written through a
# mapping, made unreadable (chmod 000): what is heard is the music or silence, never louder
# than the music, and standard error says so in one line. Replaced by a rename (a new library,
# a named pipe, a link), as an update does: the music plays on, sample for sample.
#
#   e2e_library_changes.sh GAME SOUND_LIBRARY AUDIO_CHECK
#
# Needs Xvfb, xdotool and python3 (for the mapping).
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
check=$(realpath "$3")

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
needs Xvfb xdotool python3
plimbo_work_folder

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

readonly bytes_per_second=$((44100 * 2 * 2))
readonly menu_music=10
bytes() { stat -c %s "$1" 2>/dev/null || echo 0; }

# Until file $1 holds $2 bytes of sound, the game running meanwhile.
until_heard() {
    local end=$((SECONDS + 60))
    until (($(bytes "$1") >= $2)); do
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        ((SECONDS < end)) || fail "less than $2 bytes of sound after 60 s"
        sleep 0.05
    done
}

# A library of the same size whose every byte after its header is loud noise.
loud_library() { { head -c 8 "$1" && head -c "$(($(bytes "$1") - 8))" /dev/urandom; } >"$2"; }

# The changes, each a command on the library's path. Those that keep its old dates put back
# its modification time to the nanosecond; only its change time, which no program can set,
# still moves.
written_over_in_place() {
    head -c "$(($(bytes "$1") - 8))" /dev/urandom |
        dd of="$1" bs=64k seek=8 oflag=seek_bytes conv=notrunc status=none
}
written_over_dates_put_back() {
    touch -r "$1" "$work/dates"
    written_over_in_place "$1"
    touch -r "$work/dates" "$1"
}
copied_over_dates_kept() {
    loud_library "$1" "$work/noise"
    touch -r "$1" "$work/noise"
    cp --preserve=timestamps "$work/noise" "$1"
}
cut_and_grown_dates_put_back() {
    touch -r "$1" "$work/dates"
    loud_library "$1" "$work/noise"
    truncate -s 8 "$1"
    tail -c +9 "$work/noise" >>"$1"
    touch -r "$work/dates" "$1"
}
written_through_a_mapping() {
    touch -r "$1" "$work/dates"
    python3 -c '
import mmap, os, sys
with open(sys.argv[1], "r+b") as f, mmap.mmap(f.fileno(), 0) as m:
    m[8:] = os.urandom(len(m) - 8)
    m.flush()' "$1"
    touch -r "$work/dates" "$1"
}
made_unreadable() { chmod 000 "$1"; }
renamed_over_by_a_library() {
    loud_library "$1" "$work/new.sdl"
    mv "$work/new.sdl" "$1"
}
renamed_over_by_a_pipe() {
    mkfifo "$work/pipe"
    mv "$work/pipe" "$1"
}
renamed_over_by_a_link() {
    loud_library "$1" "$work/noise"
    ln -s "$work/noise" "$work/link"
    mv "$work/link" "$1"
}

# Starts the game in a folder of its own with the library, writing its sound to $2 (the disk
# driver waits $3 ms after each buffer of 1024 frames: 2 is some five times faster than real
# time, 23 real time); makes change $1 once $4 seconds are heard, and ends the game once $5
# more are.
play_through() {
    local change=$1 raw=$2 delay=$3 before=$4 after=$5
    rm -rf "$work/run" "$raw"
    mkdir -p "$work/run/dat"
    cp "$library" "$work/run/dat/plimbo.sdl"
    # Written a minute ago: a change now shows even in a coarse clock.
    touch -d '-1 minute' "$work/run/dat/plimbo.sdl"
    run_game "$work/run" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" SDL_DISKAUDIODELAY="$delay"
    within 30 find_window || fail "no window named Plimbo within 30 s"
    until_heard "$raw" $((before * bytes_per_second))
    local changed_at
    changed_at=$(bytes "$raw")
    "$change" "$work/run/dat/plimbo.sdl"
    until_heard "$raw" $((changed_at + after * bytes_per_second))
    xdotool key Escape
    ends_well "the game ($change)"
}

# Read no more: silence from where the change was found, in one line.
for change in  copied_over_dates_kept \
    cut_and_grown_dates_put_back written_through_a_mapping made_unreadable; do
    echo "== $change"
    play_through "$change" "$work/$change.raw" 2 3 10
    "$check" no-louder "$work/$change.raw" "$library" "$menu_music" ||
        fail "$change: the changed library was heard"
    lines=$(grep -c "the file has changed since the game read it" "$work/game.log" || true)
    ((lines == 1)) || fail "$change: $lines lines on standard error about the change, not one"
done

# The file that was opened plays on; in real time, so that the feeder is never late.
for change in renamed_over_by_a_library renamed_over_by_a_pipe renamed_over_by_a_link; do
    echo "== $change"
    play_through "$change" "$work/$change.raw" 23 2 4
    "$check" plays "$work/$change.raw" "$library" "$menu_music" 6 ||
        fail "$change: the music did not play on"
    if grep "sound library" "$work/game.log"; then fail "$change: a line about the library"; fi
done

echo "PASS: the library written over (in place, with its dates put back, copied over, cut and" \
    "grown again, through a mapping) or made unreadable was never heard, and said so once;" \
    "renamed over by a library, a pipe or a link, the music played on"
