#!/usr/bin/env bash
# The Debian package as a player gets it: lintian accepts it without errors; unpacked into a
# scratch root (dpkg -x), its desktop entry and AppStream metadata validate, its launcher
# starts the game under a virtual display with a fresh HOME, a game is played to its end and
# a name typed, and the table is found in $HOME/.local/share/plimbo/highscr.qwe with nothing
# written inside the scratch root. Then the launcher's own cases: XDG_DATA_HOME, a stale link
# to the sound library, a dat that is a link.
#
#   tests/package/package_test.sh PACKAGE.deb [SCREENSHOT_FOLDER]
#
# Needs lintian, desktop-file-validate (desktop-file-utils), appstreamcli (appstream), Xvfb,
# xdotool, xprop (x11-utils), xwd (x11-apps) and convert and identify (imagemagick).
set -euo pipefail

package=$(realpath "$1")
shots=${2:-$PWD}
mkdir -p "$shots"

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
plimbo_work_folder

echo "== lintian"
status=0
lintian --fail-on error "$package" >"$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
((status == 0)) || fail "lintian found errors in the package"

echo "== unpacked into a scratch root"
root=$work/root
dpkg -x "$package" "$root"
version=$(dpkg-deb -f "$package" Version)
launcher=$root/usr/games/plimbo
[[ -x $launcher ]] || fail "no launcher usr/games/plimbo"
desktop=$(find "$root/usr/share/applications" -name '*.desktop')
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
[[ $(wc -w <<<"$desktop") -eq 1 && $(wc -w <<<"$metainfo") -eq 1 ]] ||
    fail "not one desktop entry and one metainfo file: $desktop $metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli rejects $metainfo"
# Software centres join the two by the id: <id>.desktop is the metadata's launchable.
id=$(basename "$metainfo" .metainfo.xml)
[[ $(basename "$desktop") == "$id.desktop" ]] || fail "the desktop entry is not $id.desktop"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "the metadata has no release $version, the package's version"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == plimbo ]] || fail "the desktop entry does not run plimbo: $(entry Exec)"
[[ $(entry Icon) == plimbo ]] || fail "the desktop entry's icon is not plimbo: $(entry Icon)"
[[ -f $root/usr/share/man/man6/plimbo.6.gz ]] || fail "no manual page plimbo.6"

icons=$root/usr/share/icons/hicolor
for size in 16 32 48 64 128 256; do
    icon=$icons/${size}x$size/apps/plimbo.png
    [[ -f $icon ]] || fail "no $size px icon"
    [[ $(identify -format '%wx%h' "$icon") == "${size}x$size" ]] ||
        fail "the $size px icon is $(identify -format '%wx%h' "$icon")"
    # Drawn, with see-through corners: not an empty or square picture.
    [[ $(identify -format "%[opaque]" "$icon") == [Ff]alse ]] ||
        fail "the $size px icon has no see-through corners"
done
[[ -f $icons/scalable/apps/plimbo.svg ]] || fail "no scalable icon"

# Everything the package holds, to compare after the game has run.
listing() { (cd "$root" && find . -printf '%p %y %s %m %T@\n' | sort); }
listing >"$work/root.before"

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# Starts the unpacked launcher as a menu would, with only these variables and what is given.
home=$work/home
mkdir -p "$home"
start() {
    env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" SDL_AUDIODRIVER=dummy "$@" \
        "$launcher" >"$work/game.log" 2>&1 &
    game_pid=$!
}
ended() { ends_well; }

echo "== a first start from the menu, a game to its end"
start
within 30 find_window || fail "no window named Plimbo within 30 s of the launcher"
class=$(xprop -id "$window" WM_CLASS | sed -n 's/.*= "\([^"]*\)", "\([^"]*\)"/\2/p')
[[ $class == "$(entry StartupWMClass)" ]] ||
    fail "the window's class $class is not the desktop entry's StartupWMClass"
# The top of the high-score panel (440 x 100 at 292, 104 on this screen) shows only its
# backdrop, whatever the table holds: seen once from the menu (F2), it tells the game over.
panel_top() { xwd -root -silent | convert xwd:- -crop 440x100+292+104 +repage "png:$work/$1.png"; }
same() { [[ $(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1) == 0 ]]; }
shows() { panel_top now && same now "$1"; }
changed() { panel_top now && ! same now "$1"; }
# Once the menu is drawn there (on a busy machine the window is black for a moment).
menu_drawn() {
    panel_top menu &&
        (($(convert "$work/menu.png" -colorspace Gray -format '%[fx:int(255*maxima)]' info:) > 0))
}
within 20 menu_drawn || fail "the menu did not show"
xdotool key F2
within 20 changed menu || fail "F2 did not show the high-score panel"
sleep 0.3
panel_top scores
xdotool key Return
within 20 shows menu || fail "OK did not close the high-score panel"

# Fast drops until the pieces pile up to the top. With no table every result enters it.
xdotool key F1
within 20 changed menu || fail "F1 did not start a game"
game_over=
for _ in $(seq 600); do
    xdotool key Down
    sleep 0.1
    if shows scores; then
        game_over=yes
        break
    fi
done
[[ -n $game_over ]] || fail "no game over within a minute of fast drops"
xdotool type "Ann"
xdotool key Return
table=$home/.local/share/plimbo/highscr.qwe
saved() { [[ -f $table ]]; }
within 20 saved || fail "no table in $table after the name was entered"
xwd -root -silent | convert xwd:- "png:$shots/package-game-over.png"
grep -q " P Ann" "$table" || fail "the table does not hold the name: $(cat "$table")"
[[ $(wc -l <"$table") -eq 27 ]] || fail "the table is not 27 lines"
xdotool key Return  # OK, back to the menu
sleep 0.3
xdotool key Escape
ended

listing >"$work/root.after"
diff "$work/root.before" "$work/root.after" >&2 || fail "the game or the launcher wrote into the scratch root"
written=$(cd "$home" && find . -mindepth 1 \( -type f -o -type l \) | sort | tr '\n' ' ')
[[ $written == "./.local/share/plimbo/dat/plimbo.sdl ./.local/share/plimbo/highscr.qwe " ]] ||
    fail "the game wrote elsewhere in HOME than its table: $written"
[[ -L $home/.local/share/plimbo/dat/plimbo.sdl &&
    $(readlink "$home/.local/share/plimbo/dat/plimbo.sdl") == "$root/usr/share/games/plimbo/dat/plimbo.sdl" ]] ||
    fail "dat/plimbo.sdl is not a link to the unpacked sound library"

echo "== XDG_DATA_HOME, with a table kept and a link left by an older installation"
xdg=$work/xdg
mkdir -p "$xdg/plimbo/dat"
cp "$table" "$xdg/plimbo/highscr.qwe"
ln -s /no/such/old/plimbo.sdl "$xdg/plimbo/dat/plimbo.sdl"
start XDG_DATA_HOME="$xdg"
within 30 find_window || fail "no window with XDG_DATA_HOME set"
sleep 0.5
xdotool key Escape
ended
[[ $(readlink "$xdg/plimbo/dat/plimbo.sdl") == "$root/usr/share/games/plimbo/dat/plimbo.sdl" ]] ||
    fail "the old link was not replaced: $(readlink "$xdg/plimbo/dat/plimbo.sdl")"
cmp -s "$table" "$xdg/plimbo/highscr.qwe" || fail "the kept table changed"
[[ -z $(find "$xdg/plimbo/dat" -name '.plimbo.sdl.*') ]] || fail "a fresh link was left behind"

echo "== a dat folder that is a link is refused, and nothing is written through it"
elsewhere=$work/elsewhere
mkdir -p "$elsewhere" "$work/linked/plimbo"
ln -s "$elsewhere" "$work/linked/plimbo/dat"
status=0
env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$work/linked" "$launcher" \
    >"$work/refused.log" 2>&1 || status=$?
((status == 1)) || fail "the launcher ended with $status, not 1, for a dat that is a link"
grep -q "dat is a link" "$work/refused.log" || fail "no message for a dat that is a link"
[[ -z $(ls -A "$elsewhere") ]] || fail "the launcher wrote through the link"

echo "PASS: lintian accepts the package; unpacked, its desktop entry and metadata validate;" \
    "the launcher started the game with a fresh HOME, a game ended, the name was saved in" \
    "$table and nothing was written into the scratch root; XDG_DATA_HOME, an old link and a" \
    "linked dat were dealt with"
