#!/usr/bin/env bash
# A damaged compose cache left in the player's cache folder, with the real game under Xvfb as
# a player starts it (run by root, the test runs the game as nobody: the X library keeps no
# cache for root). Earlier versions of the game had the X library keep its parsed table of
# compose sequences in ~/.cache/plimbo/compose; the X library trusts that file, and a few
# damaged bytes in its header crashed the game at the first key press, at every start. The
# game names no such folder any more: for each damaged file below, it starts, takes keys and
# ends well, and the X library never looks at the file.
#
#   e2e_damaged_compose_cache.sh GAME SOUND_LIBRARY
#
# Needs Xvfb and xdotool.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
needs Xvfb xdotool
plimbo_work_folder
plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

cache=$work/home/.cache/plimbo/compose
mkdir -p "$work/run/dat" "$work/bin" "$cache" "$work/own-cache"
cp "$library" "$work/run/dat/"
cp "$game" "$work/bin/plimbo"  # where nobody can reach it, wherever the build folder lies
player=()
if ((EUID == 0)); then
    id nobody >/dev/null 2>&1 || { echo "SKIP: no user nobody to play as"; exit 77; }
    player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    chmod go+x "$work"
    chown -R nobody "$work/run" "$work/home" "$work/own-cache"
fi
chmod -R go-rwx "$work/home"
# A player's UTF-8 locale: the C locale has no compose table to keep.
unset LC_ALL XCOMPOSECACHE XDG_CACHE_HOME
export LANG=C.UTF-8 SDL_AUDIODRIVER=dummy HOME=$work/home

# Starts the game (more VAR=VALUE first), waits until its window is shown.
start() {
    (cd "$work/run" && exec env "$@" "${player[@]}" "$work/bin/plimbo") >"$work/game.log" 2>&1 &
    game_pid=$!
    within 20 find_window || fail "the game's window did not show"
    # Keys go to the window that holds the focus: the game's, once it has taken it.
    focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$window" ]]; }
    within 20 focused || fail "the game's window did not take the focus"
}

# A real cache file to damage: the X library writes one where the player names a folder.
start XCOMPOSECACHE="$work/own-cache"
kept() { [[ -n $(find "$work/own-cache" -maxdepth 1 -type f -size +1k 2>/dev/null) ]]; }
within 20 kept || fail "the X library kept no compose table in the folder named for it"
xdotool key Escape
ends_well "the game that made the cache"
made=$(find "$work/own-cache" -maxdepth 1 -type f | head -1)
name=$(basename "$made")

# OFFSET:BYTES written over the file's header (each crashed the game that named the folder),
# or "cut:SIZE" for a file cut short.
for damage in '28:\x00\x80' '29:\x80' '30:\x01' 'cut:64'; do
    where=${damage%%:*}
    cp "$made" "$cache/$name"
    if [[ $where == cut ]]; then
        truncate -s "${damage#cut:}" "$cache/$name"
    else
        printf '%b' "${damage#*:}" | dd of="$cache/$name" bs=1 seek="$where" conv=notrunc \
            status=none
    fi
    ((EUID == 0)) && chown -R nobody "$work/home"
    start
    # The X library filters every key press through the compose table.
    xdotool key F1 Left Right Up Down a dead_acute e || true
    sleep 0.3
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended at a key press ($damage)"
    xdotool key Escape Escape
    ends_well "the game with a damaged cache ($damage)" "Esc"
    grep -q "XimCache" "$work/game.log" && fail "the X library read the cache ($damage)"
done
echo "PASS: a damaged compose cache is never read"
