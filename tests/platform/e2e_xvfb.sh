#!/usr/bin/env bash
# The real game in a real window on a bare X server (Xvfb, no window manager), on screens of
# 1024 x 768, 1366 x 768, 1920 x 1080, 2048 x 1536, 2560 x 1440 and 3840 x 2160, where the game
# draws everything at the largest scale in steps of 0.05 that fits: 1, 1, 1.40, 2, 1.85 and
# 2.80. On each the window must cover the screen and show the menu picture 1024 s x 768 s in
# the middle of it: exactly the build's rendering at 1 and 2, within 3% of rsvg-convert's
# rendering of the artwork at that zoom otherwise, and at 1.40 and 2.80 as sharp as that, far
# sharper than the 1x picture enlarged. F2 and Enter must open and close the high-score
# panel, whose rows fit the list; F1 must start a game whose landed blocks lie 20 s pixels
# apart and show the playfield through their corners with no fringe of their see-through
# colour; the score must show in the side panel and P must show the pause notice; a game
# fast-dropped to its end must ask for a name, and the panel after it must show the table.
# At 1024 x 768 and 2048 x 1536 the bonus banner must unroll; at 1024 x 768 besides Left
# moves the piece, the typed name is saved, and clicks on OK close the panel there, at 1.40
# and at 2.80. Esc on the menu must end the game with status 0. What the game plays at
# 1024 x 768 goes through SDL's disk audio driver, in real time, into a file: the menu music, a
# bonus piece with its bites, fast drops and landings, and the game over with its tune, its
# jingle and the landing that ended it, all together; no true peak of it may pass -1 dBTP, and
# the game-over sounds must be heard together. Without a readable sound library the message
# box must show at the screen's scale at 1024 x 768, 1920 x 1080 and 3840 x 2160.
#
#   e2e_xvfb.sh GAME SOUND_LIBRARY ARTWORK_FOLDER SVG_FOLDER AUDIO_CHECK [SCREENSHOT_FOLDER]
#
# ARTWORK_FOLDER holds the build's renderings (1x/*.png, 2x/*.png, 3x/*.png), SVG_FOLDER the
# artwork (art/*.svg), AUDIO_CHECK is plimbo-audio-check. Needs Xvfb, xdotool, xmodmap
# (x11-xserver-utils), xwd (x11-apps), ImageMagick and rsvg-convert. The
# screenshots (1024x768-menu.png, 1920x1080-game.png, ...) are left in SCREENSHOT_FOLDER
# (default: the current folder) for people to look at.
set -euo pipefail

game=$(realpath "$1")
library=$(realpath "$2")
art=$(realpath "$3")
svgs=$(realpath "$4")
check=$(realpath "$5")
shots=${6:-$PWD}
mkdir -p "$shots"

source "$(dirname "$(realpath "$0")")/../../scripts/xvfb.sh"
source "$(dirname "$(realpath "$0")")/../../scripts/window_checks.sh"
needs Xvfb xdotool xmodmap xwd convert compare rsvg-convert
plimbo_work_folder

# A table with a row as long as a name makes it, so that the panel shows how rows fit.
table() {
    printf '%s\r\n' 12 1250 12 1000 1 1012 1 0 1 0 1 0 1 0 1 0 1 0 \
        '12 L   1250 P ABC' '12 L   1000 P ABCDEFGHIJ' '1 L    1012 P Tester' \
        '   .......' '  .........' ' ...........' '.............' ' ............' \
        '  ..........'
}

# Screenshots are the display's own dumps, read as they are: writing a PNG file of a screen of
# 3840 x 2160 takes ten times as long. Those people look at are kept as PNG files, written
# while the test goes on; the dumps go when the screen does.
shot() { xwd -root -silent >"$work/$1.xwd"; }
picture_of() { echo "xwd:$work/$1.xwd"; }
keeping=()
keep() {
    convert "xwd:$work/$1.xwd" -define png:compression-level=1 "png:$shots/$1.png" &
    keeping+=($!)
}
kept() {
    local pid
    for pid in "${keeping[@]}"; do wait "$pid" || fail "a screenshot could not be kept"; done
    keeping=()
    rm -f "$work"/*.xwd
}

# --- The screen, its scale and where the window's parts lie on it ------------------------
# The scale in twentieths (as the game chooses it), the window's size in its own pixels, and
# the places of the centred panels in window pixels. `name` is the screen's, as 1920x1080.
set_screen() {
    screen_w=$1 screen_h=$2
    name=${screen_w}x${screen_h}
    steps=$((screen_w * 20 / 1024 < screen_h * 20 / 768 ? screen_w * 20 / 1024 : screen_h * 20 / 768))
    ((steps < 20)) && steps=20
    if ((steps == 20)); then
        window_w=$screen_w window_h=$screen_h
    else
        # The nearest even number of window pixels, as the game takes it.
        window_w=$((2 * ((screen_w * 20 + steps) / (2 * steps))))
        window_h=$((2 * ((screen_h * 20 + steps) / (2 * steps))))
    fi
    zoom=$(awk -v s="$steps" 'BEGIN { printf "%.2f", s / 20 }')
    intro_x=$((window_w / 2 - 512)) intro_y=$((window_h / 2 - 384))
    playfield_x=$((window_w / 2 - 220)) playfield_y=$((window_h / 2 - 280))
    side_x=$((playfield_x - 92)) side_y=$playfield_y
    list_x=$((playfield_x + 144)) list_y=$((playfield_y + 114))
    pause_x=120 pause_y=$((intro_y + 400))
    # How long to wait for a screen to show: a screenshot of a large screen takes seconds to
    # compare on a busy machine, and a wait must see more than one; some four times what a
    # screen takes to show on two busy cores, as the machine may be shared with other builds.
    patience=$((20 + screen_w * screen_h / 300000))
    # Whole scales have the build's renderings to compare with, pixel for pixel.
    whole=
    if ((steps % 20 == 0 && steps <= 60)); then whole=$((steps / 20)); fi
}
# The screen pixel where window position $1 lands: the nearest (halves up).
at() { local v=$(($1 * steps + 10)); echo $(((v - (v < 0 ? 19 : 0)) / 20)); }

# The picture NAME (art/NAME.svg) as it stands at this scale: the build's rendering at a whole
# scale, rsvg-convert's at this zoom otherwise (made once).
reference() {
    if [[ -n $whole ]]; then
        echo "$art/${whole}x/$1.png"
        return
    fi
    local file=$work/ref-$steps-$1.miff
    if [[ ! -f $file ]]; then
        rsvg-convert --zoom="$zoom" --output="$work/rendered.png" "$svgs/$1.svg"
        convert "$work/rendered.png" -alpha off "$file"
    fi
    echo "$file"
}

# A screenshot's rectangle W x H at (X, Y), in window pixels, against the same part of the
# picture NAME whose pixel (AX, AY) lies at (X, Y): the number of pixels that differ at a
# whole scale, the root mean square difference (0 to 1) otherwise.
#   differ SHOT X Y W H NAME AX AY
differ() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 picture=$6 ax=$7 ay=$8
    local source
    source=$(picture_of "$name")
    local left top width height rx ry
    left=$(at "$x") top=$(at "$y")
    width=$(($(at $((x + w))) - left)) height=$(($(at $((y + h))) - top))
    rx=$((left - $(at $((x - ax))))) ry=$((top - $(at $((y - ay)))))
    # Written as MIFF, which takes no time to write or read, unlike PNG at 3840 x 2160.
    convert "$source" -crop "${width}x${height}+${left}+${top}" +repage "$work/a.miff"
    convert "$(reference "$picture")" -alpha off -crop "${width}x${height}+${rx}+${ry}" \
        +repage "$work/b.miff"
    if [[ -n $whole ]]; then
        compare -metric AE "$work/a.miff" "$work/b.miff" null: 2>&1 || true
    else
        compare -metric RMSE "$work/a.miff" "$work/b.miff" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true
    fi
}
# Whether a difference says "the same picture": no pixel at a whole scale, within 3% (or
# the share given) else.
alike() {
    if [[ -n $whole ]]; then
        [[ $1 == 0 ]]
    else
        awk -v d="$1" -v most="${2:-0.03}" 'BEGIN { exit !(d < most) }'
    fi
}
# Takes screenshots until the rectangle shows (or, with "!" first, no longer shows) the
# picture there.
until_shows() {
    local expect=same
    [[ $1 == "!" ]] && { expect=other; shift; }
    shot "$1" || return 1
    local d
    d=$(differ "$@")
    echo "$d" >"$work/last-difference"
    if [[ $expect == same ]]; then alike "$d"; else ! alike "$d"; fi
}
# Pixels of a rectangle (window pixels) of a screenshot that pass an -fx test such as
# 'r>0.8&&b<0.4', as a whole number.
count() {
    local name=$1 x=$2 y=$3 w=$4 h=$5 test=$6 left top
    left=$(at "$x") top=$(at "$y")
    convert "$(picture_of "$name")" \
        -crop "$(($(at $((x + w))) - left))x$(($(at $((y + h))) - top))+${left}+${top}" +repage \
        -fx "($test)?1:0" -format '%[fx:round(mean*w*h)]' info:
}
# The menu picture on view, where the window's centring puts it.
menu_shows() { until_shows "$1" "$intro_x" "$intro_y" 1024 768 menu 0 0; }

# Starts Xvfb at the screen's size and the game in a fresh working folder holding the sound
# library and the table above; no sound card needed. With $2, what it plays goes to that file,
# in real time.
start() {
    [[ -n ${PLIMBO_E2E_TIMES:-} ]] && echo "$SECONDS s: $1" >&2
    local sound=(SDL_AUDIODRIVER=dummy)
    [[ -n ${2:-} ]] && sound=(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$2")
    set_screen "${1%x*}" "${1#*x}"
    plimbo_start_xvfb "$work" "$name" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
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
    within 20 covers_screen "$name" || fail "the window does not cover the screen: $geometry"
}

# Esc on the menu quits; the game must end with status 0. Then the display goes.
quit() {
    xdotool key Escape
    ends_well
    kept
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

geometry=
covers_screen() {
    geometry=$(xdotool getwindowgeometry "$window")
    [[ $geometry == *"Position: 0,0"* && $geometry == *"Geometry: $1"* ]]
}

# Every cell of the playfield (from row $2 down) that shows a tile must show the playfield's
# own background in its four corners, each 20 s screen pixels from the next, and no pixel of
# its edges may be of its see-through colour (cream, or white) or near it. Reads the
# screenshot and the playfield's picture once each, a pixel a line.
check_tiles() {
    local shot=$1 rows_from=$2
    local left top width height
    left=$(at "$playfield_x") top=$(at $((playfield_y + 20 * rows_from)))
    width=$((22 * steps)) height=$(((28 - rows_from) * steps))
    convert "$(picture_of "$shot")" -crop "${width}x${height}+${left}+${top}" +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3 >"$work/screen.txt"
    convert "$(reference playfield)" -alpha off -crop "${width}x${height}+0+$((rows_from * steps))" \
        +repage -depth 8 rgb:- | od -An -v -tu1 -w3 >"$work/playfield.txt"
    # At a whole scale the background is the build's own picture, pixel for pixel; otherwise
    # rsvg-convert's, and the game's differs from it by its dithering.
    awk -v side="$steps" -v width="$width" -v rows=$((28 - rows_from)) -v first="$rows_from" \
        -v slack="$([[ -n $whole ]] && echo 0 || echo 28)" '
        function far(a, b,   d, k, m) {
            m = 0
            for (k = 1; k <= 3; k++) { d = a[k] - b[k]; if (d < 0) d = -d; if (d > m) m = d }
            return m
        }
        function get(table, at, out) { split(table[at], out, " ") }
        FNR == 1 { file++ }
        file == 1 { sub(/^ +/, ""); screen[FNR - 1] = $0; next }
        { sub(/^ +/, ""); back[FNR - 1] = $0 }
        END {
            tiles = 0; bad = 0
            for (row = 0; row < rows; row++) for (column = 0; column < 22; column++) {
                x = column * side; y = row * side
                middle = (y + int(side / 2)) * width + x + int(side / 2)
                get(screen, middle, s); get(back, middle, b)
                if (far(s, b) <= 40) continue
                tiles++
                corner[1] = y * width + x; corner[2] = corner[1] + side - 1
                corner[3] = corner[1] + (side - 1) * width; corner[4] = corner[3] + side - 1
                for (k = 1; k <= 4; k++) {
                    get(screen, corner[k], s); get(back, corner[k], b)
                    if (far(s, b) > slack) {
                        bad++
                        print "the tile in column " column ", row " row + first ", corner " k \
                            ", shows " screen[corner[k]] " where the playfield has " back[corner[k]]
                    }
                }
                for (d = 0; d < side; d++) {
                    edge[1] = y * width + x + d; edge[2] = (y + side - 1) * width + x + d
                    edge[3] = (y + d) * width + x; edge[4] = (y + d) * width + x + side - 1
                    for (k = 1; k <= 4; k++) {
                        get(screen, edge[k], s)
                        if (s[1] > 215 && s[2] > 210 && s[3] > 195) {
                            bad++
                            print "the tile in column " column ", row " row + first \
                                " has a pale pixel " screen[edge[k]] " on its edge"
                        }
                    }
                }
            }
            print tiles " tiles"
            exit bad > 0 || tiles < 20
        }' "$work/screen.txt" "$work/playfield.txt"
}

# The menu on the screen: where the window's centring puts it, 1024 s x 768 s in the middle
# of the screen, the picture at this scale; black around it; its three lines in yellow.
check_menu() {
    local p=$1
    within "$patience" menu_shows "$p" ||
        fail "$name: the menu is not the menu picture: $(differ "$p" "$intro_x" "$intro_y" 1024 768 menu 0 0)"
    keep "$p"
    local left right top bottom
    left=$(at "$intro_x") right=$((screen_w - $(at $((intro_x + 1024)))))
    top=$(at "$intro_y") bottom=$((screen_h - $(at $((intro_y + 768)))))
    # The window's centring halves its size: off the middle by less than a window pixel.
    awk -v a="$left" -v b="$right" -v c="$top" -v d="$bottom" -v s="$zoom" \
        'BEGIN { exit !((a - b) ^ 2 < (2 * s) ^ 2 && (c - d) ^ 2 < (2 * s) ^ 2 && a >= 0 && c >= 0) }' ||
        fail "$name: the menu is not in the middle: margins $left, $right, $top, $bottom"
    cp "$work/last-difference" "$work/menu-difference"
    # Nothing but black round it: the screen with the menu's box painted over shows nothing.
    local lit
    lit=$(convert "$(picture_of "$p")" -fill black \
        -draw "rectangle $left,$top $((screen_w - right - 1)),$((screen_h - bottom - 1))" \
        -separate -evaluate-sequence Max -threshold 2% -format '%[fx:round(mean*w*h)]' info:)
    ((lit == 0)) || fail "$name: $lit lit pixels round the menu"
    local line_left line_top yellow
    for line in "310 215" "410 315" "510 415"; do
        read -r line_left line_top <<<"$line"
        yellow=$(count "$p" $((intro_x + line_left)) $((intro_y + line_top)) 200 60 \
            'r>0.78&&g>0.59&&b<0.43')
        ((yellow > 800 * steps * steps / 400)) ||
            fail "$name: only $yellow yellow pixels in the menu line at $line_left, $line_top"
    done
}

# As sharp as the artwork at this zoom: the menu's screenshot and rsvg-convert's rendering
# at exactly this zoom differ by less than 3% (check_menu), and so does their detail (the
# difference of each from itself blurred by a pixel), while the 1x picture enlarged to this
# size has lost a good part of it.
check_sharpness() {
    # The three lines and the game's name: 620 x 560 window pixels from 200, 180.
    local p=$1 left top width height
    left=$(at $((intro_x + 200))) top=$(at $((intro_y + 180)))
    width=$(($(at $((intro_x + 820))) - left)) height=$(($(at $((intro_y + 740))) - top))
    local rx=$((left - $(at "$intro_x"))) ry=$((top - $(at "$intro_y")))
    convert "$(picture_of "$p")" -crop "${width}x${height}+${left}+${top}" +repage "$work/ours.miff"
    convert "$(reference menu)" -crop "${width}x${height}+${rx}+${ry}" +repage "$work/exact.miff"
    convert "$art/1x/menu.png" -filter Triangle -resize "$((100 * steps / 20))%" \
        -crop "${width}x${height}+${rx}+${ry}" +repage "$work/enlarged.miff"
    local file detail=()
    for file in ours exact enlarged; do
        convert "$work/$file.miff" -blur 0x1 "$work/blurred.miff"
        detail+=("$(compare -metric RMSE "$work/$file.miff" "$work/blurred.miff" null: 2>&1 |
            sed 's/.*(\(.*\))/\1/' || true)")
    done
    local ours_rmse enlarged_rmse
    ours_rmse=$(compare -metric RMSE "$work/ours.miff" "$work/exact.miff" null: 2>&1 |
        sed 's/.*(\(.*\))/\1/' || true)
    enlarged_rmse=$(compare -metric RMSE "$work/enlarged.miff" "$work/exact.miff" null: 2>&1 |
        sed 's/.*(\(.*\))/\1/' || true)
    echo "$name: the menu against rsvg-convert at $zoom: RMSE $(cat "$work/menu-difference")" \
        "in all, $ours_rmse in its lines and name (the 1x picture enlarged: $enlarged_rmse);" \
        "detail there ${detail[0]}, rsvg-convert's ${detail[1]}, the enlarged picture's ${detail[2]}"
    awk -v ours="${detail[0]}" -v exact="${detail[1]}" -v enlarged="${detail[2]}" \
        -v near="$ours_rmse" 'BEGIN { exit !(ours > 0.8 * exact && enlarged < 0.75 * exact &&
                                               ours > 1.2 * enlarged && near < 0.03) }' ||
        fail "$name: the menu is not as sharp as the artwork at $zoom"
}

# F2 shows the high-score panel over the menu: its marble frame at its place; the table's
# first row fits the list: ink near the list's right end, none in its last three columns;
# the long row is cut at the list's edge and draws nothing beyond it. Enter puts it away.
check_scores() {
    local p=$1
    xdotool key F2
    within "$patience" until_shows "$p" "$playfield_x" "$playfield_y" 440 86 high-score-panel 0 0 ||
        fail "$name: F2 did not show the high-score panel"
    keep "$p"
    local ink
    ink=$(count "$p" $((list_x + 149)) "$list_y" 17 16 'r>0.1')
    ((ink > 10 * steps * steps / 400)) ||
        fail "$name: the first row does not reach its last letters ($ink pixels)"
    ink=$(count "$p" $((list_x + 166)) "$list_y" 3 16 'r>0.1')
    ((ink == 0)) || fail "$name: the first row runs into the list's right edge ($ink pixels)"
    ink=$(count "$p" $((list_x + 169)) $((list_y + 16)) 12 16 'r>0.1')
    ((ink == 0)) || fail "$name: the long row is drawn beyond the list ($ink pixels)"
    xdotool key Return
    within "$patience" menu_shows "$p-closed" ||
        fail "$name: Enter did not close the high-score panel"
}

# F1 starts a game: the first piece is a bonus piece, and the bonus banner unrolls over the
# top of the side panel. A screenshot while it is between 20 and 80 pixels down: the side
# panel's row 15 hidden, its row 85 as the artwork has it. At a whole scale only.
# The unrolling takes a second, 10 pixels a tenth of a second, so the banner lies there for
# 0.7 s: each try is the display's own dump of the screen and one conversion of the two rows,
# 0.3 s at 2x on two busy cores (three conversions took 0.5 s, a PNG longer).
check_banner() {
    local p=$1
    two_rows() {
        local left top width
        left=$(at "$side_x") top=$(at $((side_y + 15))) width=$((70 * whole))
        convert "$1" -alpha off \
            \( -clone 0 -crop "${width}x$whole+$left+$top" +repage \) \
            \( -clone 0 -crop "${width}x$whole+$left+$((top + 70 * whole))" +repage \) \
            -delete 0 -append -depth 8 rgb:- | od -An -v -tx1 | tr -d ' \n'
    }
    local panel_rows
    panel_rows=$(convert "$art/${whole}x/side-panel.png" -alpha off \
        \( -clone 0 -crop "$((70 * whole))x$whole+0+$((15 * whole))" +repage \) \
        \( -clone 0 -crop "$((70 * whole))x$whole+0+$((85 * whole))" +repage \) \
        -delete 0 -append -depth 8 rgb:- | od -An -v -tx1 | tr -d ' \n')
    local row_digits=$((70 * whole * whole * 3 * 2))  # hexadecimal digits of one row
    half_unrolled() {
        shot "$p" || return 1
        local rows
        rows=$(two_rows "$(picture_of "$p")")
        [[ ${rows:0:row_digits} != "${panel_rows:0:row_digits}" &&
            ${rows:row_digits} == "${panel_rows:row_digits}" ]]
    }
    # It unrolls, and later rolls up again the same way: two chances.
    local end=$((SECONDS + 10))
    until half_unrolled; do
        ((SECONDS < end)) || fail "$name: no screenshot of the bonus banner half unrolled"
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
    done
    keep "$p"
}

# Between whole scales, where the banner cannot be told from the artwork pixel for pixel: a
# screenshot of it over the top of the side panel, for people to look at.
keep_banner() {
    local p=$1
    # The side panel's legend on view, its words at the top not.
    banner_over() {
        shot "$p" &&
            alike "$(differ "$p" "$side_x" $((side_y + 230)) 70 160 side-panel 0 230)" 0.06 &&
            ! alike "$(differ "$p" "$side_x" "$side_y" 70 35 side-panel 0 0)" 0.06
    }
    within "$patience" banner_over || fail "$name: no bonus banner over the side panel"
    keep "$p"
}

# A sound library that cannot be read: the message box in the middle of the screen at its
# scale, its caption bar as wide as the box's text at that scale; Enter dismisses it and the
# game ends with status 0.
check_message_box() {
    set_screen "${1%x*}" "${1#*x}"
    plimbo_start_xvfb "$work" "$name" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    rm -rf "$work/run"
    mkdir -p "$work/run/dat"
    head -c 100 "$library" >"$work/run/dat/plimbo.sdl"
    run_game "$work/run" SDL_AUDIODRIVER=dummy
    within 30 find_window || fail "$name: no window named Plimbo within 30 s"
    local p=$name-message
    # The caption bar's navy in the middle of the screen, its width the box's less its frame.
    bar_width() {
        convert "$(picture_of "$p")" -crop "$((screen_w / 2))x$((screen_h / 2))+$((screen_w / 4))+$((screen_h / 4))" \
            +repage -fx 'r<0.05&&abs(g-0.141)<0.01&&abs(b-0.416)<0.01?1:0' -trim -format '%w' info: 2>/dev/null
    }
    box_up() { shot "$p" && (($(bar_width) > 150 * steps / 20)); }
    within "$patience" box_up || fail "$name: no message box at the screen's scale ($(bar_width) pixels)"
    keep "$p"
    xdotool key Return
    ends_well "$name: the game with an unreadable sound library" Enter
    kept
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

# The game screen once the first piece is gone and the banner rolled up: the words over the
# preview show again, and the preview of the next piece. Its landed blocks are checked; the
# score shows white in its box; P shows the pause notice "Pause (P)", white, at 120, 400 from
# the backdrop's top, partly under the side panel.
check_game_and_pause() {
    local p=$1 rows_from=$2
    xdotool key Down
    # (Small words differ more from rsvg-convert's in their edges than larger pictures.)
    game_on_view() {
        shot "$p-game" &&
            alike "$(differ "$p-game" "$side_x" "$side_y" 70 35 side-panel 0 0)" 0.06 &&
            ! alike "$(differ "$p-game" $((side_x + 10)) $((side_y + 50)) 50 40 side-panel 10 50)" 0.06
    }
    within $((patience + 15)) game_on_view || fail "$name: no game screen with the banner rolled up and a preview"
    keep "$p-game"
    # The score, white on its dark box: a lone "0" has 27 such pixels at 1x.
    local score
    score=$(count "$p-game" $((side_x + 10)) $((side_y + 130)) 52 26 'r>0.7&&g>0.7&&b>0.7')
    ((score > 12 * steps * steps / 400)) || fail "$name: no score in the side panel ($score pixels)"
    (($(count "$p-game" "$pause_x" "$pause_y" 80 24 'r==1&&g==1&&b==1') == 0)) ||
        fail "$name: a pause notice before P"
    xdotool key p
    # Until the notice shows and the score's pop-up of the last landing has flown out of sight
    # (its flight goes on in the pause, and takes longer on a busy machine): then every tile
    # shows its corners.
    paused() {
        shot "$p-pause" &&
            (($(count "$p-pause" "$pause_x" "$pause_y" 80 24 'r==1&&g==1&&b==1') > 20 * steps * steps / 400))
    }
    paused_clear() {
        paused && check_tiles "$p-pause" "$rows_from" >"$work/tiles.txt"
    }
    if ! within "$patience" paused_clear; then
        paused || fail "$name: P did not show the pause notice"
        fail "$name: tiles off their cells or with a fringe: $(cat "$work/tiles.txt")"
    fi
    keep "$p-pause"
    xdotool key p
}

# Down held until the pieces pile up to the top: game over. The table holds results of level
# 1 and no points, which any finished game beats, so the high-score panel asks for a name;
# typed, Enter enters it, and the panel shows the table with it (a screenshot). OK goes back
# to the menu.
check_name_entry() {
    local p=$1 typed=$2
    xdotool keydown Down
    local end=$((SECONDS + 60))
    until until_shows "$p-over" "$playfield_x" "$playfield_y" 440 86 high-score-panel 0 0; do
        ((SECONDS < end)) || { xdotool keyup Down; fail "$name: no game over within a minute"; }
        kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
        sleep 1
    done
    xdotool keyup Down
    sleep 0.3
    shot "$p-asking"
    keep "$p-asking"
    rows_ink "$p-asking" >"$work/asking.txt"
    xdotool type "$typed"
    xdotool key Return
    # The table changes where the new row goes in, and every row shows its text.
    entered() {
        shot "$p-names" && rows_ink "$p-names" >"$work/names.txt" &&
            ! cmp -s "$work/asking.txt" "$work/names.txt"
    }
    within "$patience" entered || fail "$name: the table did not change with the name entered"
    keep "$p-names"
    local row=0 ink
    while read -r ink; do
        ((ink > 5 * steps * steps / 400)) || fail "$name: row $row of the table shows nothing"
        row=$((row + 1))
    done <"$work/names.txt"
    ((row == 9)) || fail "$name: $row rows in the table"
}

# The ink of the table's nine rows in a screenshot, a line each.
rows_ink() {
    local left top
    left=$(at "$list_x") top=$(at "$list_y")
    convert "$(picture_of "$1")" \
        -crop "$(($(at $((list_x + 169))) - left))x$((9 * 16 * steps / 20))+${left}+${top}" +repage \
        -fx 'r>0.2?1:0' -crop "x$((16 * steps / 20))" +repage \
        -format '%[fx:round(mean*w*h)]\n' info: | head -9
}

# A mouse click at the middle of OK (123 x 25 at 157, 306 in the high-score panel), in screen
# pixels at this scale, closes the panel.
check_click() {
    local p=$1
    xdotool key F2
    within "$patience" until_shows "$p-scores-again" "$playfield_x" "$playfield_y" 440 86 high-score-panel 0 0 ||
        fail "$name: F2 did not show the high-score panel again"
    xdotool mousemove "$(at $((playfield_x + 157 + 61)))" "$(at $((playfield_y + 306 + 12)))" click 1
    within "$patience" menu_shows "$p-clicked" ||
        fail "$name: a click on OK did not close the panel"
}

# --- At 1024 x 768 ---------------------------------------------------------------------
start 1024x768 "$work/1x.raw"
check_menu "$name-menu"
check_scores "$name-scores"
xdotool key F1
check_banner "$name-banner"

# The bonus piece, three drops, falls in columns 5, 7 and 9 (column c is at x = 292 + 20c),
# a row every 0.35 s: it is looked for in screenshots of the top 15 rows, which it leaves some
# 5 s after the start (on two busy cores, it had once left the top ten by the time Left had
# been pressed and a screenshot taken). The rubble lies from row 23 down, and its wandering
# blocks rise a row at a time, at random.
column_shows_piece() { [[ $(differ "$1" $((playfield_x + 20 * $2 + 10)) "$playfield_y" 1 300 playfield $((20 * $2 + 10)) 0) != 0 ]]; }
falling() { shot falling && column_shows_piece falling 5; }
within "$patience" falling || fail "no bonus piece in column 5"
column_shows_piece falling 2 && fail "a drop in column 2 before any key"
# Three times Left: the drops move to columns 2, 4 and 6.
xdotool key Left Left Left
shifted() { shot shifted && column_shows_piece shifted 2 && ! column_shows_piece shifted 5; }
within "$patience" shifted || fail "Left did not move the piece"
keep falling
keep shifted
check_game_and_pause "$name" 0

# Esc ends the game: back to the menu.
xdotool key Escape
within "$patience" menu_shows menu-again || fail "Esc in a game did not return to the menu"

# A second game to its end; the name box takes typed text (any characters, stored as UTF-8),
# Backspace edits, Enter enters and saves the table in the working folder.
xdotool key F1
within "$patience" until_shows ! second-game "$intro_x" "$intro_y" 1024 768 menu 0 0 ||
    fail "F1 did not start a second game"
xdotool keydown Down
end=$((SECONDS + 60))
until until_shows game-over "$playfield_x" "$playfield_y" 440 86 high-score-panel 0 0; do
    ((SECONDS < end)) || { xdotool keyup Down; fail "no game over within a minute of fast drops"; }
    sleep 1
done
xdotool keyup Down
# The game-over tune (4 s) and the jingle play out before the name is typed: OK would stop
# the tune.
sleep 4
shot "$name-asking"
keep "$name-asking"
xdotool type "Ann"
xdotool key BackSpace
xdotool type "é"
xdotool key Return
saved() { grep -q "P Ané" "$work/run/highscr.qwe" 2>/dev/null; }
within 20 saved || fail "Enter in the name box did not save the name: $(cat "$work/run/highscr.qwe" 2>&1)"
[[ $(wc -l <"$work/run/highscr.qwe") -eq 27 ]] || fail "highscr.qwe is not 27 lines"
shot "$name-names"
keep "$name-names"

# OK (Enter on the focused button) goes back to the menu.
xdotool key Return
within "$patience" menu_shows menu-after-game || fail "OK did not return to the menu"
check_click "$name"
quit

# What was heard: under the ceiling throughout, and the landing that ended the game, the
# game-over tune and the jingle of a result that enters the table together.
"$check" peaks "$work/1x.raw" || fail "what the game played passed -1 dBTP"
"$check" stack "$work/1x.raw" "$library" 3 11 4 || fail "the game-over sounds were not heard together"

# --- The other screens: the menu, the high-score panel, a game with landed blocks, the pause
# and the panel after a name entry, at each one's scale -----------------------------------
for screen in 1366x768 1920x1080 2048x1536 2560x1440 3840x2160; do
    start "$screen"
    check_menu "$name-menu"
    [[ $name == 1920x1080 || $name == 3840x2160 ]] && check_sharpness "$name-menu"
    check_scores "$name-scores"
    xdotool key F1
    [[ $name == 2048x1536 ]] && check_banner "$name-banner"
    [[ $name == 1920x1080 || $name == 3840x2160 ]] && keep_banner "$name-banner"
    # The rubble and the pieces lie in the lower half.
    check_game_and_pause "$name" 14
    check_name_entry "$name" "Zoe"
    # OK goes back to the menu.
    xdotool key Return
    within "$patience" menu_shows "$name-menu-again" ||
        fail "$name: OK did not return to the menu"
    [[ $name == 1920x1080 || $name == 3840x2160 ]] && check_click "$name"
    quit
done

for screen in 1024x768 1920x1080 3840x2160; do check_message_box "$screen"; done

echo "PASS: on screens of 1024x768, 1366x768, 1920x1080, 2048x1536, 2560x1440 and 3840x2160" \
    "the window covered the screen and showed the menu picture at its scale in the middle," \
    "as sharp as the artwork at 1.40 and 2.80; F2 and Enter opened and closed the high-score" \
    "panel, whose rows fit the list; F1 started a game whose landed blocks lay 20 s apart" \
    "with the playfield in their corners and no fringe, with its score shown, and P paused" \
    "it; a game to its end asked for a name and showed the table with it. The bonus banner" \
    "unrolled at 1 and 2; at 1024x768 Left moved the piece and the typed name was saved;" \
    "clicks on OK closed the panel at 1, 1.40 and 2.80, and Esc ended the program; what it" \
    "played at 1024x768 stayed under -1 dBTP, the game-over sounds together; without a sound" \
    "library a message box showed at the screen's scale at 1, 1.40 and 2.80"
