#!/usr/bin/env bash
# The compose table's cache, with the real game under Xvfb, as a player starts it (run by
# root, the test runs the game as nobody: the X library keeps no cache for root):
#   - the first start makes ~/.cache/plimbo/compose for the player alone, and the X library
#     leaves its parsed table there;
#   - the next start, which reads the table from there, shows the menu as ever;
#   - a player who names a cache folder of their own (XCOMPOSECACHE) gets nothing of ours.
#
#   e2e_compose_cache.sh GAME SOUND_LIBRARY
#
# Needs Xvfb and xdotool.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
plimbo_work_folder
plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

mkdir -p "$work/run/dat" "$work/bin" "$work/home" "$work/other-home" "$work/own-cache"
cp "$library" "$work/run/dat/"
cp "$game" "$work/bin/plimbo"  # where nobody can reach it, wherever the build folder lies
player=()
if ((EUID == 0)); then
    id nobody >/dev/null 2>&1 || { echo "SKIP: no user nobody to play as"; exit 77; }
    player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    chmod go+x "$work"
    chown -R nobody "$work/run" "$work/home" "$work/other-home" "$work/own-cache"
fi
# A player's UTF-8 locale: the C locale has no compose table to keep.
unset LC_ALL XCOMPOSECACHE XDG_CACHE_HOME
export LANG=C.UTF-8 SDL_AUDIODRIVER=dummy

# Starts the game in HOME $1 (more VAR=VALUE after it), waits until its window is shown.
start() {
    local home=$1
    shift
    (cd "$work/run" && exec env HOME="$home" "$@" "${player[@]}" "$work/bin/plimbo") \
        >"$work/game.log" 2>&1 &
    game_pid=$!
    shown() { xdotool search --onlyvisible --name '^Plimbo$' >/dev/null 2>&1; }
    within 10 shown || fail "the game's window did not show"
}
stop() {
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
}

start "$work/home"
cache=$work/home/.cache/plimbo/compose
filled() { [[ -n $(find "$cache" -maxdepth 1 -type f -size +1k 2>/dev/null) ]]; }
within 5 filled || fail "no compose table was kept in ~/.cache/plimbo/compose"
stop
for folder in "$work/home/.cache" "$work/home/.cache/plimbo" "$cache"; do
    [[ $(stat -c %a "$folder") == 700 ]] || fail "$folder is not the player's alone"
done

start "$work/home"
stop
grep -q "Ignoring broken" "$work/game.log" && fail "the X library did not take its cache"

start "$work/other-home" XCOMPOSECACHE="$work/own-cache"
stop
[[ ! -e $work/other-home/.cache ]] || fail "a cache was made though the player names their own"
echo "PASS: the compose table's cache"
