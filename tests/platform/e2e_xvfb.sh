#!/usr/bin/env bash
# The real game in a real window on a bare X server (Xvfb, no window manager), on a screen of
# 1024 x 768 and on one of 2048 x 1536, where the game draws everything at twice the size.
# On each the window must cover the screen and show the artwork exactly as the build
# rendered it for that scale; F2 and Enter must open and close the high-score panel, whose
# rows fit the list; F1 must start a game whose bonus banner unrolls, whose tiles show the
# playfield through their corners, and P pause it; a mouse click on OK must close the panel.
# At 1024 x 768 besides: Left moves the piece, a second game ends, a typed name is saved. Esc
# on the menu must end the game with status 0. What the game plays at 1024 x 768 goes through
# SDL's disk audio driver, in real time, into a file: the menu music, a bonus piece with its
# bites, fast drops and landings, and the game over with its tune, its jingle and the landing
# that ended it, all together; no true peak of it may pass -1 dBTP, and the game-over sounds
# must be heard together.
#
#   e2e_xvfb.sh GAME SOUND_LIBRARY ARTWORK_FOLDER AUDIO_CHECK [SCREENSHOT_FOLDER]
#
# ARTWORK_FOLDER holds the build's renderings (1x/*.png, 2x/*.png); AUDIO_CHECK is
# plimbo-audio-check. Needs Xvfb, xdotool, xmodmap (x11-xserver-utils), xwd (x11-apps) and
# ImageMagick. The screenshots (1x-menu.png, 2x-game.png, ...) are left in SCREENSHOT_FOLDER
# (default: the current folder) for people to look at.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
art=$(realpath "$3")
check=$(realpath "$4")
shots=${5:-$PWD}
mkdir -p "$shots"

for tool in Xvfb xdotool xmodmap xwd convert compare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
plimbo_work_folder

# A table with a row as long as a name makes it, so that the panel shows how rows fit.
table() {
    printf '%s\r\n' 12 1250 12 1000 1 1012 1 0 1 0 1 0 1 0 1 0 1 0 \
        '12 L   1250 P ABC' '12 L   1000 P ABCDEFGHIJ' '1 L    1012 P Tester' \
        '   .......' '  .........' ' ...........' '.............' ' ............' \
        '  ..........'
}

# Starts Xvfb at $1 and the game in a fresh working folder holding the sound library and the
# table above; no sound card needed. With $2, what it plays goes to that file, in real time.
start() {
    local size=$1 sound=(SDL_AUDIODRIVER=dummy)
    [[ -n ${2:-} ]] && sound=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$2")
    plimbo_start_xvfb "$work" "$size" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    # The "é" typed below gets a key of its own before the game starts. Otherwise xdotool
    # lends it a spare key for the moment of the press and takes it back at once, and a game
    # that reads the press later (a busy machine) looks the key up when it is blank again.
    xmodmap -e "keycode any = eacute Eacute" || fail "xmodmap could not give é a key"
    rm -rf "$work/run"
    mkdir -p "$work/run/dat"
    cp "$library" "$work/run/dat/plimbo.sdl"
    table >"$work/run/highscr.qwe"
    run_game "$work/run" "${sound[@]}"
    within 30 find_window || fail "no window named Plimbo within 30 s"
    within 20 covers_screen "$size" || fail "the window does not cover the screen: $geometry"
}

# Esc on the menu quits; the game must end with status 0. Then the display goes.
quit() {
    xdotool key Escape
    ends_well
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

geometry=
covers_screen() {
    geometry=$(xdotool getwindowgeometry "$window")
    [[ $geometry == *"Position: 0,0"* && $geometry == *"Geometry: $1"* ]]
}


# Where things are on a 1024 x 768 window (in window pixels): the playfield and the
# high-score panel at 292, 104, the side panel at 200, 104, the list at 436, 218.
playfield_x=292 playfield_y=104 side_x=200 side_y=104 list_x=436 list_y=218

# Every cell of the playfield (from row $2 down) that shows a tile must show the playfield's
# own background in its four corners. Reads the screenshot and the playfield's picture once
# each, a pixel a line.
check_tile_corners() {
    local name=$1 rows_from=$2
    local top=$((rows_from * 20)) width=$((440 * s))
    local size="${width}x$(((560 - top) * s))"
    convert "$shots/$name.png" -crop "$size+$((playfield_x * s))+$(((playfield_y + top) * s))" \
        +repage -depth 8 rgb:- | od -An -v -tx1 -w3 >"$work/screen.txt"
    convert "$art/${s}x/playfield.png" -alpha off -crop "$size+0+$((top * s))" +repage \
        -depth 8 rgb:- | od -An -v -tx1 -w3 >"$work/playfield.txt"
    awk -v s="$s" -v width="$width" -v rows=$((28 - rows_from)) -v first="$rows_from" '
        FNR == 1 { file++ }
        file == 1 { screen[FNR - 1] = $0; next }
        { back[FNR - 1] = $0 }
        END {
            side = 20 * s; tiles = 0; bad = 0
            for (row = 0; row < rows; row++) for (column = 0; column < 22; column++) {
                x = column * side; y = row * side
                middle = (y + side / 2) * width + x + side / 2
                if (screen[middle] == back[middle]) continue
                tiles++
                corner[1] = y * width + x; corner[2] = corner[1] + side - 1
                corner[3] = corner[1] + (side - 1) * width; corner[4] = corner[3] + side - 1
                for (k = 1; k <= 4; k++) if (screen[corner[k]] != back[corner[k]]) {
                    bad++
                    print "the tile in column " column ", row " row + first ", corner " k \
                        ", shows" screen[corner[k]] " where the playfield has" back[corner[k]]
                }
            }
            print tiles " tiles"
            exit bad > 0 || tiles < 20
        }' "$work/screen.txt" "$work/playfield.txt"
}

# Checks both scales share: the menu, the high-score panel, a game with its banner, tiles
# and pause notice. Screenshots are named "${s}x-...".
common_checks() {
    local p=${s}x
    # The menu covers the screen, pixel for pixel the artwork at this scale.
    within 20 until_shows "$p-menu" 0 0 1024 768 menu 0 0 ||
        fail "$p: the menu is not the menu picture: $(differ "$p-menu" 0 0 1024 768 menu 0 0) pixels differ"
    # Its three lines in yellow, each further right than the one above.
    local left top yellow
    for line in "310 215" "410 315" "510 415"; do
        read -r left top <<<"$line"
        yellow=$(count "$p-menu" "$left" "$top" 200 60 'r>0.78&&g>0.59&&b<0.43')
        ((yellow > 800 * s * s)) || fail "$p: only $yellow yellow pixels in the menu line at $left, $top"
    done

    # F2 shows the high-score panel over the menu: its marble frame as rendered.
    xdotool key F2
    within 20 until_shows "$p-scores" "$playfield_x" "$playfield_y" 440 86 high-score-panel 0 0 ||
        fail "$p: F2 did not show the high-score panel"
    # The table's first row fits the list: ink near the list's right end, none in its last
    # three columns. The long row is cut at the list's edge and draws nothing beyond it.
    local ink
    ink=$(count "$p-scores" $((list_x + 149)) "$list_y" 17 16 'r>0.1')
    ((ink > 10 * s * s)) || fail "$p: the first row does not reach its last letters ($ink pixels)"
    ink=$(count "$p-scores" $((list_x + 166)) "$list_y" 3 16 'r>0.1')
    ((ink == 0)) || fail "$p: the first row runs into the list's right edge ($ink pixels)"
    ink=$(count "$p-scores" $((list_x + 169)) $((list_y + 16)) 12 16 'r>0.1')
    ((ink == 0)) || fail "$p: the long row is drawn beyond the list ($ink pixels)"

    # Enter clicks the focused OK button: the panel goes.
    xdotool key Return
    within 20 until_shows "$p-back" 0 0 1024 768 menu 0 0 || fail "$p: Enter did not close the high-score panel"

    # F1 starts a game: the first piece is a bonus piece, and the bonus banner unrolls over
    # the top of the side panel. A screenshot while it is between 20 and 80 pixels down: the
    # side panel's row 15 hidden, its row 85 as the artwork has it.
    # The unrolling takes a second, 10 pixels a tenth of a second, so the banner lies there
    # for 0.7 s: each try is the display's own dump of the screen and one conversion of the
    # two rows, 0.3 s at 2x on two busy cores (three conversions took 0.5 s, a PNG longer).
    two_rows() {
        convert "$1" -alpha off \
            \( -clone 0 -crop "$((70 * s))x$s+$((side_x * s))+$(((side_y + 15) * s))" +repage \) \
            \( -clone 0 -crop "$((70 * s))x$s+$((side_x * s))+$(((side_y + 85) * s))" +repage \) \
            -delete 0 -append -depth 8 rgb:- | od -An -v -tx1 | tr -d ' \n'
    }
    local panel_rows
    panel_rows=$(convert "$art/${s}x/side-panel.png" -alpha off \
        \( -clone 0 -crop "$((70 * s))x$s+0+$((15 * s))" +repage \) \
        \( -clone 0 -crop "$((70 * s))x$s+0+$((85 * s))" +repage \) \
        -delete 0 -append -depth 8 rgb:- | od -An -v -tx1 | tr -d ' \n')
    local row_digits=$((70 * s * s * 3 * 2))  # hexadecimal digits of one row
    xdotool key F1
    half_unrolled() {
        xwd -root -silent >"$work/$p-banner.xwd" || return 1
        local rows
        rows=$(two_rows "xwd:$work/$p-banner.xwd")
        [[ ${rows:0:row_digits} != "${panel_rows:0:row_digits}" &&
            ${rows:row_digits} == "${panel_rows:row_digits}" ]]
    }
    # It unrolls, and later rolls up again the same way: two chances.
    local end=$((SECONDS + 10))
    until half_unrolled; do
        ((SECONDS < end)) || fail "$p: no screenshot of the bonus banner half unrolled"
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    done
    convert "xwd:$work/$p-banner.xwd" "png:$shots/$p-banner.png"
    rm -f "$work/$p-banner.xwd"
}

# --- At 1024 x 768 ---------------------------------------------------------------------
s=1
start 1024x768 "$work/1x.raw"
common_checks

# The bonus piece, three drops, falls in columns 5, 7 and 9 (column c is at x = 292 + 20c),
# a row every 0.35 s: it is looked for in quick screenshots of the top 15 rows, which it
# leaves some 5 s after the start (on two busy cores, it had once left the top ten by the time
# Left had been pressed and a screenshot taken). The rubble lies from row 23 down, and its
# wandering blocks rise a row at a time, at random.
column_shows_piece() { [[ $(differ "$1" $((playfield_x + 20 * $2 + 10)) "$playfield_y" 1 300 playfield $((20 * $2 + 10)) 0) != 0 ]]; }
quick_shot() { xwd -root -silent >"$work/$1.xwd"; }
falling() { quick_shot falling && column_shows_piece falling 5; }
within 20 falling || fail "no bonus piece in column 5"
column_shows_piece falling 2 && fail "a drop in column 2 before any key"
# Three times Left: the drops move to columns 2, 4 and 6.
xdotool key Left Left Left
shifted() { quick_shot shifted && column_shows_piece shifted 2 && ! column_shows_piece shifted 5; }
within 20 shifted || fail "Left did not move the piece"
for name in falling shifted; do
    convert "xwd:$work/$name.xwd" "png:$shots/$name.png"
    rm "$work/$name.xwd"
done

# Drops the bonus piece fast, waits for the banner to roll up (the words over the preview
# show again) and the preview of the next piece, then photographs the game and pauses it. With the game paused the score
# pop-up flies out of sight, and the tiles are checked.
game_and_pause() {
    local p=${s}x
    # The bonus piece dropped fast is gone in about 1.5 s, after the banner has unrolled.
    xdotool key Down
    game_on_view() {
        shot "$p-game" &&
            [[ $(differ "$p-game" "$side_x" "$side_y" 70 35 side-panel 0 0) == 0 &&
                $(differ "$p-game" $((side_x + 10)) $((side_y + 50)) 50 40 side-panel 10 50) != 0 ]]
    }
    within 20 game_on_view || fail "$p: no game screen with the banner rolled up and a preview"
    # P pauses: the white notice "Pause (P)" at 120, 400, partly under the side panel.
    (($(count "$p-game" 120 400 80 24 'r==1&&g==1&&b==1') == 0)) || fail "$p: a pause notice before P"
    xdotool key p
    # Until the notice shows and the score's pop-up has flown out of sight (its flight goes on
    # in the pause, and takes longer on a busy machine): then every tile shows its corners.
    paused_clear() {
        shot "$p-pause" &&
            (($(count "$p-pause" 120 400 80 24 'r==1&&g==1&&b==1') > 20 * s * s)) &&
            check_tile_corners "$p-pause" "$1" >"$work/corners.txt"
    }
    if ! within 20 paused_clear "$1"; then
        (($(count "$p-pause" 120 400 80 24 'r==1&&g==1&&b==1') > 20 * s * s)) ||
            fail "$p: P did not show the pause notice"
        fail "$p: tiles that hide the playfield in their corners: $(cat "$work/corners.txt")"
    fi
}
game_and_pause 0

# Esc ends the game: back to the menu.
xdotool key Escape
within 20 until_shows 1x-menu-again 0 0 1024 768 menu 0 0 || fail "Esc in a game did not return to the menu"

# A second game, fast-dropped until the pieces pile up to the top: game over. The table
# holds results of level 1 and no points, which any finished game beats, so the high-score
# panel asks for a name.
xdotool key F1
within 20 until_shows ! second-game 0 0 1024 768 menu 0 0 || fail "F1 did not start a second game"
game_over=
for _ in $(seq 600); do
    xdotool key Down
    sleep 0.1
    if until_shows game-over "$playfield_x" "$playfield_y" 440 86 high-score-panel 0 0; then
        game_over=yes
        break
    fi
done
[[ -n $game_over ]] || fail "no game over within a minute of fast drops"
# The game-over tune (4 s) and the jingle play out before the name is typed: OK would stop
# the tune.
sleep 4

# The name box takes typed text (any characters, stored as UTF-8), Backspace edits, Enter
# enters and saves the table in the working folder.
xdotool type "Ann"
xdotool key BackSpace
xdotool type "é"
xdotool key Return
saved() { grep -q "P Ané" "$work/run/highscr.qwe" 2>/dev/null; }
within 20 saved || fail "Enter in the name box did not save the name: $(cat "$work/run/highscr.qwe" 2>&1)"
[[ $(wc -l <"$work/run/highscr.qwe") -eq 27 ]] || fail "highscr.qwe is not 27 lines"

# OK (Enter on the focused button) goes back to the menu.
xdotool key Return
within 20 until_shows menu-after-game 0 0 1024 768 menu 0 0 || fail "OK did not return to the menu"

# Again, and a mouse click on the OK button (123 x 25 at 449, 410) closes it too.
xdotool key F2
within 20 until_shows scores-again "$playfield_x" "$playfield_y" 440 86 high-score-panel 0 0 ||
    fail "F2 did not show the high-score panel again"
xdotool mousemove 510 422 click 1
within 20 until_shows clicked 0 0 1024 768 menu 0 0 || fail "a click on OK did not close the high-score panel"
quit

# What was heard: under the ceiling throughout, and the landing that ended the game, the
# game-over tune and the jingle of a result that enters the table together.
"$check" peaks "$work/1x.raw" || fail "what the game played passed -1 dBTP"
"$check" stack "$work/1x.raw" "$library" 3 11 4 || fail "the game-over sounds were not heard together"

# --- At 2048 x 1536: everything at twice the size ------------------------------------------
s=2
start 2048x1536
common_checks
game_and_pause 0
# The same picture as at 1024 x 768, at twice the size and no enlargement of it: averaged
# down it is the 1x screen, and many of its 2 x 2 blocks are not of one colour.
convert "$shots/2x-menu.png" -scale 50% "$work/halved.png"
rmse=$(compare -metric RMSE "$work/halved.png" "$shots/1x-menu.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
awk -v e="$rmse" 'BEGIN { exit !(e < 0.03) }' || fail "2x-menu.png halved is not 1x-menu.png (RMSE $rmse)"
convert "$shots/2x-menu.png" -sample 50% -sample 200% "$work/blocky.png"
sharp=$(compare -metric AE "$shots/2x-menu.png" "$work/blocky.png" null: 2>&1 || true)
((sharp > 2048 * 1536 / 10)) || fail "2x-menu.png looks like an enlarged picture ($sharp sharp pixels)"
xdotool key Escape
within 20 until_shows 2x-menu-again 0 0 1024 768 menu 0 0 || fail "2x: Esc in a game did not return to the menu"
# The mouse counts in screen pixels: a click on OK at twice its window place closes the panel.
xdotool key F2
within 20 until_shows 2x-scores-again "$playfield_x" "$playfield_y" 440 86 high-score-panel 0 0 ||
    fail "2x: F2 did not show the high-score panel again"
xdotool mousemove 1020 844 click 1
within 20 until_shows 2x-clicked 0 0 1024 768 menu 0 0 || fail "2x: a click on OK did not close the panel"
quit

echo "PASS: at 1024x768 and 2048x1536 the window covered the screen and showed the artwork of" \
    "its scale; F2 and Enter opened and closed the high-score panel, whose rows fit the list;" \
    "F1 started a game whose banner unrolled, whose tiles showed the playfield through their" \
    "corners, and P paused it; a click on OK closed the panel. At 1024x768 Left moved the piece," \
    "a second game ended, a typed name was saved, OK returned to the menu, and Esc ended the" \
    "program; what it played stayed under -1 dBTP, the game-over sounds together"
