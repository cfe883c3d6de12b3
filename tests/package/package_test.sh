#!/usr/bin/env bash
# The Debian packages as a packager and a player get them, built with the README's commands
# (tests/readme_commands.sh install) with dpkg-buildpackage:
#   - built twice, from copies of the repository in two folders of different names: the source
#     package and every binary package are the same byte for byte;
#   - the README's run-time list is what dpkg-shlibdeps found; the control fields, the
#     hardening and the debugging symbols are as the README says; the copyright file, read by
#     a DEP-5 parser, gives each built-in work its own licence and holders; lintian -I -E
#     --pedantic reports nothing on the .changes, the source package or any binary package;
#   - installed with dpkg into a scratch root, the desktop entry, the metadata and the manual
#     page check out; the game started by the desktop entry's Exec, as a player under a
#     virtual display with a fresh HOME, is played to its end and a name typed, and the table
#     is found in $HOME/.local/share/plimbo/highscr.qwe with nothing written in the root;
#   - the launcher's own cases: XDG_DATA_HOME, a stale link, and each refusal (a relative
#     HOME, a folder or dat of another user's or that others may write to, a linked dat, ...),
#     each with a message the manual page lists;
#   - an upgrade to a later version built the same way, and the removal, with dpkg.
# Run by root (as in CI), the player is the user nobody.
#
#   tests/package/package_test.sh [SCREENSHOT_FOLDER]
#
# Needs what debian/control's Build-Depends lists, lintian, python3-debian,
# desktop-file-validate (desktop-file-utils), appstreamcli (appstream), man (man-db), Xvfb,
# xdotool, xprop (x11-utils), xwd (x11-apps) and convert and identify (imagemagick).
set -Eeuo pipefail
# A command that fails where no check expects it stops the test: say which.
trap 'echo "FAIL: the test stopped at line $LINENO: $BASH_COMMAND" >&2' ERR

repo=$(realpath "$(dirname "$0")/../..")
shots=$(realpath -m "${1:-$PWD}")
mkdir -p "$shots"

source "$repo/scripts/xvfb.sh"
source "$repo/scripts/window_checks.sh"
source "$repo/scripts/readme.sh"
plimbo_work_folder

version=$(dpkg-parsechangelog -l "$repo/debian/changelog" -S Version)
# Builds with the README's commands in the folder $1 (the copy of the repository), given the
# changelog $2 if any; their output goes to $1.log.
build_packages() {
    mkdir -p "$(dirname "$1")"
    "$repo/tests/readme_commands.sh" install "$@" >"$1.log" 2>&1 ||
        { tail -n 40 "$1.log" >&2; fail "the README's commands did not build the packages in $1"; }
}
echo "== the packages, built with the README's commands, twice, in two folders of different names"
build_packages "$work/first/plimbo"
build_packages "$work/second-build-folder/plimbo"
first=$work/first
second=$work/second-build-folder
mapfile -t made < <(cd "$first" && ls -- *.deb *.dsc *.tar.* *.changes)
for file in "${made[@]}"; do
    [[ -f $second/$file ]] || fail "the second build made no $file"
    case $file in
        # Beside the packages, the .changes names the .buildinfo, which tells the build's own
        # folder and time: the rest of it must be the same.
        *.changes) cmp -s <(grep -v '\.buildinfo$' "$first/$file") \
            <(grep -v '\.buildinfo$' "$second/$file") ||
            fail "the two builds' $file differ: $(diff "$first/$file" "$second/$file")" ;;
        *) cmp "$first/$file" "$second/$file" || fail "the two builds' $file differ" ;;
    esac
done
commands=$(plimbo_readme_block "Install the game")
mapfile -t debs < <(grep '^sudo apt install ' <<<"$commands" | grep -o -E '[^ ]+\.deb')
program_deb= data_deb=
for deb in "${debs[@]}"; do
    deb=$(realpath "$first/plimbo/$deb")
    case $(dpkg-deb -f "$deb" Package) in
        plimbo) program_deb=$deb ;;
        plimbo-data) data_deb=$deb ;;
    esac
done
[[ -n $program_deb && -n $data_deb ]] ||
    fail "the README does not install the two packages plimbo and plimbo-data: ${debs[*]}"
changes=$first/plimbo_${version}_amd64.changes
dbgsym_deb=$first/plimbo-dbgsym_${version}_amd64.deb
dsc=$first/plimbo_$version.dsc
for file in "$changes" "$dbgsym_deb" "$dsc"; do
    [[ -f $file ]] || fail "dpkg-buildpackage made no $(basename "$file")"
done
field() { dpkg-deb -f "$1" "$2"; }
[[ $(field "$program_deb" Version) == "$version" ]] ||
    fail "the package's version is not debian/changelog's $version"

echo "== the README's run-time list"
sorted() { tr ' ,' '\n\n' | sed '/^$/d' | sort -u; }
differ() {  # WHAT SAID FOUND: fails when the README's list SAID is not the list FOUND
    local missing extra
    missing=$(comm -13 <(sorted <<<"$2") <(sorted <<<"$3") | tr '\n' ' ')
    extra=$(comm -23 <(sorted <<<"$2") <(sorted <<<"$3") | tr '\n' ' ')
    [[ -z $missing && -z $extra ]] ||
        fail "$1: it leaves out ${missing:-nothing}; it names besides ${extra:-nothing}"
}
grep -q -x 'sudo apt-get build-dep --no-install-recommends ./' <<<"$commands" ||
    fail "the README's install commands do not install debian/control's Build-Depends"
readme_text=$(tr '\n' ' ' <"$repo/README.md" | tr -s ' ')
runtime=$(grep -o -E 'At run time `plimbo` depends, as `dpkg-shlibdeps` finds, on `[^`]+`' <<<"$readme_text" |
    sed 's/.*on `\(.*\)`$/\1/') || true
[[ -n $runtime ]] || fail "the README gives no run-time list (At run time \`plimbo\` depends ...)"
depends=$(field "$program_deb" Depends)
found=$(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/ //g; /^plimbo-data$/d; /^fonts-/d')
differ "the README's run-time list, beside what dpkg-shlibdeps found" "$runtime" "$found"

echo "== the control fields, the debugging symbols and the hardening"
[[ $(field "$program_deb" Architecture) == amd64 ]] || fail "plimbo is not for amd64"
grep -q -F "plimbo-data (= $version)" <<<"$depends" ||
    fail "plimbo does not depend on plimbo-data of its own version: $depends"
[[ $(field "$data_deb" Architecture) == all && $(field "$data_deb" Multi-Arch) == foreign ]] ||
    fail "plimbo-data is not Architecture: all, Multi-Arch: foreign"
[[ $(field "$data_deb" Version) == "$version" ]] || fail "the two packages' versions differ"
[[ -z $(field "$program_deb" Homepage) ]] || fail "the package names a home page"
# The fonts the game opens at run time come from their packages: the same files as the build's.
font_packages=(fonts-comic-neue fonts-kaushanscript fonts-liberation2)
for package in "${font_packages[@]}"; do
    grep -q -E "(^|, )$package(,|$)" <<<"$depends" || fail "plimbo does not depend on $package"
done
[[ -z $(field "$program_deb" Built-Using) ]] || fail "plimbo still names works built into it"
root=$work/root
extracted=$work/extracted
dpkg -x "$program_deb" "$extracted"
dpkg -x "$data_deb" "$extracted"
dpkg -x "$dbgsym_deb" "$work/dbgsym"
# Debian's hardening, and no compiler's notes left in the program.
binary=$extracted/usr/libexec/plimbo/plimbo
dynamic=$(readelf -d "$binary")
segments=$(readelf -lW "$binary")
sections=$(readelf -SW "$binary")
symbols=$(nm -D "$binary")
grep -q 'FLAGS.*BIND_NOW' <<<"$dynamic" || fail "the program's relocations are not bound at start"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "the program is not position-independent"
grep -q GNU_RELRO <<<"$segments" || fail "the program has no read-only relocations"
grep -q -F '.comment' <<<"$sections" && fail "the program keeps its .comment section"
grep -q ' U __stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
grep -q -E ' U __[a-z]+_chk' <<<"$symbols" || fail "the program has no fortified functions"
# The program's debugging symbols are in plimbo-dbgsym, found by its build-id, and name neither
# the folder it was built in nor the source's.
build_id=$(readelf -n "$binary" | sed -n 's/.*Build ID: //p')
symbols_file=$work/dbgsym/usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
[[ -n $build_id && -f $symbols_file ]] || fail "plimbo-dbgsym has no symbols for the build-id $build_id"
readelf -SW "$symbols_file" 2>/dev/null | grep -q -F .debug_info || fail "plimbo-dbgsym holds no debugging information"
strings "$symbols_file" | grep -F "$work" &&
    fail "the debugging symbols name the folder the package was built in"

echo "== the copyright file, read by a DEP-5 parser"
copyright=$extracted/usr/share/doc/plimbo/copyright
cmp -s "$copyright" "$extracted/usr/share/doc/plimbo-data/copyright" ||
    fail "the two packages' copyright files differ"
cmp -s "$copyright" "$repo/debian/copyright" || fail "the packages' copyright file is not debian/copyright"
# FILE LICENCE HOLDER: the paragraph that a strict parser finds for FILE gives LICENCE, with
# its text, and names HOLDER.
/usr/bin/python3 - "$copyright" <<'PYTHON' || fail "the copyright file does not give each work its own licence and holders"
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    copyright = Copyright(f, strict=True)
cases = [
    ("src/main.cpp", "MIT", "The Plimbo developers"),
    ("art/menu.svg", "MIT", "The Plimbo developers"),
    ("dat/plimbo.sdl", "MIT", "Frank Wen"),
    ("usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "OFL-1.1", "Red Hat"),
    ("usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf", "OFL-1.1", "Craig Rozynski"),
    ("usr/share/fonts/opentype/kaushanscript/KaushanScript-Regular.otf", "OFL-1.1", "Pablo Impallari"),
]
texts = {p.license.synopsis: p.license.text for p in copyright.all_license_paragraphs()}
failed = False
for name, licence, holder in cases:
    paragraph = copyright.find_files_paragraph(name)
    said = (paragraph.license.synopsis, paragraph.copyright) if paragraph else None
    if not said or said[0] != licence or holder not in said[1] or not texts.get(licence):
        print(f"{name}: {said}, not {licence} by {holder} with its text", file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
PYTHON
# The metadata's licences, in SPDX names, are the copyright file's.
licences=$(/usr/bin/python3 -c '
import sys
from debian.copyright import Copyright
print(" ".join(sorted({p.license.synopsis for p in Copyright(open(sys.argv[1]), strict=True).all_files_paragraphs()})))' "$copyright")
metainfo=$(find "$extracted/usr/share/metainfo" -name '*.metainfo.xml')
project_licence=$(sed -n 's:.*<project_license>\(.*\)</project_license>.*:\1:p' "$metainfo")
differ "the metadata's licences, beside the copyright file's" \
    "$(sed 's/ AND / /g' <<<"$project_licence")" "$licences"

echo "== lintian -I -E --pedantic"
# No tag is kept: every one lintian reports, on the .changes and every file it names, fails
# the test.
lintian -I -E --pedantic "$changes" "$dsc" >"$work/lintian.log" 2>&1 || true
tags=$(grep -v 'running with root privileges' "$work/lintian.log" || true)
[[ -z $tags ]] || fail "lintian reports on the packages: $tags"

echo "== installed with dpkg into a scratch root"
# The root's dpkg knows the libraries and the font packages the program depends on as
# installed (they are the machine's own, at its versions, and the game opens the machine's
# font files), so that dpkg checks the dependencies as on a real system.
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates"
: >"$admin/status"
for package in $found "${font_packages[@]}"; do
    dpkg-query -s "$package" >>"$admin/status"
    echo >>"$admin/status"
    name=$(dpkg-query -W -f='${binary:Package}' "$package")
    : >"$admin/info/$name.list"
    : >"$admin/info/$name.md5sums"
done
# Its own log too, not the machine's; without root, dpkg works on the files as they come.
dpkg_options=(--root="$root" --log=/dev/null)
((EUID == 0)) || dpkg_options+=(--force-not-root)
rootdpkg() { dpkg "${dpkg_options[@]}" "$@"; }
installed() {  # PACKAGE VERSION
    [[ $(dpkg-query --admindir="$admin" -W -f='${db:Status-Abbrev}${Version}' "$1" 2>/dev/null) == "ii $2" ]]
}
rootdpkg -i "$program_deb" "$data_deb" >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg did not install the packages"; }
installed plimbo "$version" && installed plimbo-data "$version" ||
    fail "the packages are not installed: $(rootdpkg -l | tail -n 2)"
[[ -z $(rootdpkg --audit 2>&1) ]] || fail "dpkg --audit: $(rootdpkg --audit 2>&1)"
launcher=$root/usr/games/plimbo
[[ -x $launcher ]] || fail "no launcher usr/games/plimbo"
desktop=$(find "$root/usr/share/applications" -name '*.desktop')
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
[[ $(wc -w <<<"$desktop") -eq 1 && $(wc -w <<<"$metainfo") -eq 1 ]] ||
    fail "not one desktop entry and one metainfo file: $desktop $metainfo"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli rejects $metainfo"
# Online it would fetch every address the metadata names: there must be none that is not real.
appstreamcli validate --strict "$metainfo" || fail "appstreamcli rejects $metainfo online"
grep -q -E '<url|<screenshot|example\.(org|com)' "$metainfo" &&
    fail "the metadata names a made-up address: $(grep -E '<url|<screenshot|example' "$metainfo")"
# Software centres join the two by the id: <id>.desktop is the metadata's launchable.
id=$(basename "$metainfo" .metainfo.xml)
[[ $(basename "$desktop") == "$id.desktop" ]] || fail "the desktop entry is not $id.desktop"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $id.desktop"
# Its releases are debian/changelog's entries, newest first.
releases=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo")
[[ $releases == "$(sed -n 's/^plimbo (\([^)]*\)).*/\1/p' "$repo/debian/changelog")" ]] ||
    fail "the metadata's releases $(echo $releases) are not debian/changelog's versions"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == plimbo ]] || fail "the desktop entry does not run plimbo: $(entry Exec)"
[[ $(entry Icon) == plimbo ]] || fail "the desktop entry's icon is not plimbo: $(entry Icon)"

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

echo "== the manual page"
manual=$root/usr/share/man/man6/plimbo.6.gz
[[ -f $manual ]] || fail "no manual page plimbo.6"
warnings=$(man --warnings -l "$manual" 2>&1 >/dev/null) || fail "man cannot render the manual page"
[[ -z $warnings ]] || fail "the manual page renders with warnings: $warnings"
# One line a paragraph: what the page says, unbroken.
MANWIDTH=1000 man -l "$manual" 2>/dev/null >"$work/manual.txt"
section() { sed -n "/^$1\$/,/^[A-Z]/p" "$work/manual.txt"; }
grep -q "Plimbo $version" "$work/manual.txt" || fail "the manual page does not give the version $version"
for heading in OPTIONS ENVIRONMENT FILES "EXIT STATUS" DIAGNOSTICS "SEE ALSO"; do
    grep -q -x "$heading" "$work/manual.txt" || fail "the manual page has no section $heading"
done
for option in --help --version; do
    grep -q -- "^ *$option" <<<"$(section OPTIONS)" || fail "the manual page's OPTIONS has no $option"
done
# Every variable the launcher and the game's own code read.
variables=$( (grep -o -E '\$\{?[A-Z][A-Z_]+' "$launcher" | tr -d '${'
    grep -rhoE '(getenv|IsSet)\("[A-Z_]+"\)' "$repo/src" | sed 's/.*("\(.*\)")/\1/'
    grep -rhoE 'SDL_HINT_VIDEODRIVER' "$repo/src" | sed 's/SDL_HINT_/SDL_/' || true) | sort -u)
for variable in $variables; do
    grep -q -w "$variable" <<<"$(section ENVIRONMENT)" ||
        fail "the manual page's ENVIRONMENT does not name $variable"
done
# The tags of DIAGNOSTICS as patterns: the words in capitals stand for what the message fills
# in, "..." for the rest; a tag that lists several messages is also taken one by one. Patterns
# of fewer than 8 letters besides the stand-ins would match too much.
diagnostics=()
while IFS= read -r pattern; do
    literal=${pattern//\*/}
    ((${#literal} >= 8)) && diagnostics+=("$pattern")
done < <(section DIAGNOSTICS | sed -n 's/^       \([^ ].*\)/\1/p' |
    sed -E 's/\b(FOLDER|USER|MODE|PROGRAM|FILE|PACKAGE|TEXT|N|WxH)\b/*/g; s/\.\.\./*/g' |
    sed 'p; s/, /\n/g')
documented() {  # MESSAGE (without "plimbo: " or "Plimbo: ")
    local pattern
    for pattern in "${diagnostics[@]}"; do
        # shellcheck disable=SC2053
        [[ $1 == $pattern ]] && return 0
    done
    return 1
}
for line in "HOME is not set, so there is no folder for the high-score table" \
    "the game takes no options (see plimbo --help)" "no display: neither DISPLAY nor ..." \
    "the font /usr/share/fonts/a.ttf is missing: install the Debian package fonts-a; its texts are not drawn"; do
    documented "$line" || fail "the manual page's DIAGNOSTICS fails to match its own entry: $line"
done
documented "a message no one wrote" && fail "the manual page's DIAGNOSTICS matches anything"

# The player: nobody when the test runs as root, as players do not play as root.
player=()
player_id=$(id -u)
others=
if ((EUID == 0)) && id nobody >/dev/null 2>&1; then
    player=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    player_id=$(id -u nobody)
    others=root  # a user other than the player, who can make folders of their own
    chmod go+x "$work"
fi
mine() { [[ ${#player[@]} -eq 0 ]] || chown -R nobody "$@"; }

# Everything the packages hold, to compare after the game has run.
listing() { (cd "$root" && find . -path ./var -prune -o -printf '%p %y %s %m %T@\n' | sort); }
listing >"$work/root.before"

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# Starts the desktop entry's Exec as a menu would, as the player, with only these variables
# and what is given.
home=$work/home
mkdir -p "$home"
mine "$home"
chmod 700 "$home"
menu_path=$root/usr/games:/usr/bin:/bin
start() {
    # shellcheck disable=SC2046
    "${player[@]}" env -i PATH="$menu_path" HOME="$home" DISPLAY="$DISPLAY" \
        SDL_AUDIODRIVER=dummy "$@" $(entry Exec) >"$work/game.log" 2>&1 &
    game_pid=$!
}
ended() { ends_well; }

echo "== the desktop entry's Exec as a player, a game to its end"
start
within 30 find_window || fail "no window named Plimbo within 30 s of the launcher"
program=$root/usr/libexec/plimbo/plimbo
[[ $(readlink "/proc/$game_pid/exe") == "$program" ]] ||
    fail "the running program is $(readlink "/proc/$game_pid/exe"), not $program"
[[ $(tr '\0' '\n' <"/proc/$game_pid/cmdline" | head -1) == "$program" ]] ||
    fail "process listings show the program as $(tr '\0' ' ' <"/proc/$game_pid/cmdline")"
[[ $(stat -c %u "/proc/$game_pid") == "$player_id" ]] || fail "the game does not run as the player"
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
folder=$home/.local/share/plimbo
table=$folder/highscr.qwe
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
[[ -L $folder/dat/plimbo.sdl &&
    $(readlink "$folder/dat/plimbo.sdl") == "$root/usr/share/games/plimbo/dat/plimbo.sdl" ]] ||
    fail "dat/plimbo.sdl is not a link to the installed sound library"
[[ $(stat -c '%u %a' "$folder") == "$player_id 700" && $(stat -c '%u %a' "$folder/dat") == "$player_id 700" ]] ||
    fail "the launcher did not make the folders for the player alone: $(stat -c '%n %U %a' "$folder" "$folder/dat")"

echo "== XDG_DATA_HOME, with a table kept and a link left by an older installation"
xdg=$work/xdg
mkdir -p "$xdg/plimbo/dat"
cp "$table" "$xdg/plimbo/highscr.qwe"
ln -s /no/such/old/plimbo.sdl "$xdg/plimbo/dat/plimbo.sdl"
chmod -R go-w "$xdg"
mine "$xdg"
start XDG_DATA_HOME="$xdg"
within 30 find_window || fail "no window with XDG_DATA_HOME set"
sleep 0.5
xdotool key Escape
ended
[[ $(readlink "$xdg/plimbo/dat/plimbo.sdl") == "$root/usr/share/games/plimbo/dat/plimbo.sdl" ]] ||
    fail "the old link was not replaced: $(readlink "$xdg/plimbo/dat/plimbo.sdl")"
cmp -s "$table" "$xdg/plimbo/highscr.qwe" || fail "the kept table changed"
[[ -z $(find "$xdg/plimbo/dat" -name '.plimbo.sdl.*') ]] || fail "a fresh link was left behind"

echo "== the launcher's refusals, each with a message the manual page lists"
# Run without a display, so that a launcher that wrongly starts the game is seen at once: the
# game then says it has none.
refused_log=$work/refused.log
launch() {  # [VAR=VALUE...]: the installed launcher as the player; its status in $status
    status=0
    (cd "$work/elsewhere" && exec "${player[@]}" env -i PATH=/usr/bin:/bin "$@" "$launcher") \
        >"$refused_log" 2>&1 || status=$?
}
refused() {  # WHY EXPECTED [VAR=VALUE...]: the launcher refuses with status 1 and EXPECTED
    local why=$1 expected=$2 message
    shift 2
    launch "$@"
    message=$(sed -n 's/^plimbo: //p' "$refused_log" | tail -1)
    [[ $status == 1 && $message == *"$expected"* ]] ||
        fail "$why: the launcher ended with $status and said: $(cat "$refused_log")"
    documented "$message" || fail "$why: the manual page does not list the message: $message"
    echo "refused, $why: $message"
}
mkdir -p "$work/elsewhere"
chmod 755 "$work/elsewhere"  # the player's start folder; it must stay empty

refused "no HOME" "HOME is not set"
refused "a relative HOME" "HOME is not a full path (HOME=home/ann)" HOME=home/ann
refused "a relative HOME beside an absolute XDG_DATA_HOME" "HOME is not a full path" \
    HOME=home/ann XDG_DATA_HOME="$xdg"

# A fresh XDG_DATA_HOME for each case: CASE/plimbo, the player's unless made otherwise.
case_folder() {
    local base=$work/cases/$1
    mkdir -p "$base/plimbo"
    mine "$base"
    chmod 700 "$base/plimbo"
    echo "$base"
}
untouched() {  # FOLDER: the launcher made nothing in it
    [[ -z $(find "$1" -mindepth 1 -not -name highscr.qwe -print -quit) ]] ||
        fail "the launcher wrote into a folder it refused: $(find "$1" -mindepth 1)"
}
base=$(case_folder open)
chmod 770 "$base/plimbo"
refused "a folder its group may write to" "other users may write to $base/plimbo (drwxrwx---)" \
    HOME="$home" XDG_DATA_HOME="$base"
untouched "$base/plimbo"
base=$(case_folder open-dat)
mkdir -p "$base/plimbo/dat"
mine "$base"
chmod 1777 "$base/plimbo/dat"
refused "a dat anyone may write to" "other users may write to $base/plimbo/dat (drwxrwxrwt)" \
    HOME="$home" XDG_DATA_HOME="$base"
untouched "$base/plimbo/dat"

if [[ -n $others ]]; then
    base=$(case_folder foreign)
    echo "a table of someone else's" >"$base/plimbo/highscr.qwe"
    chown -R "$others" "$base/plimbo"
    chmod 755 "$base/plimbo"
    refused "a folder of another user's" "$base/plimbo belongs to $others, not to you: rename it" \
        HOME="$home" XDG_DATA_HOME="$base"
    untouched "$base/plimbo"
    base=$(case_folder foreign-dat)
    mkdir -p "$base/plimbo/dat"
    chown "$others" "$base/plimbo/dat"
    chmod 755 "$base/plimbo/dat"
    refused "a dat of another user's" "$base/plimbo/dat belongs to $others, not to you" \
        HOME="$home" XDG_DATA_HOME="$base"
    untouched "$base/plimbo/dat"
    # The folder named is a link: what is checked is the folder the game would run in.
    base=$(case_folder linked-foreign)
    rmdir "$base/plimbo"
    mkdir -p "$work/cases/theirs"
    chown "$others" "$work/cases/theirs"
    ln -s "$work/cases/theirs" "$base/plimbo"
    refused "a link to another user's folder" "$base/plimbo belongs to $others" \
        HOME="$home" XDG_DATA_HOME="$base"
    untouched "$work/cases/theirs"
    # A folder the player cannot make: the parent is another user's.
    mkdir -p "$work/cases/closed"
    chmod 755 "$work/cases/closed"
    refused "a folder that cannot be made" "could not make the folder $work/cases/closed/plimbo" \
        HOME="$home" XDG_DATA_HOME="$work/cases/closed"
else
    echo "(no other user to make folders as: the cases of another user's folder are left out)"
fi

base=$(case_folder linked-dat)
mkdir -p "$work/cases/linked-dat-target"
mine "$work/cases/linked-dat-target"
ln -s "$work/cases/linked-dat-target" "$base/plimbo/dat"
refused "a dat that is a link" "$base/plimbo/dat is a link; it must be a folder" \
    HOME="$home" XDG_DATA_HOME="$base"
untouched "$work/cases/linked-dat-target"

# The launcher alone, without the program beside it.
mkdir -p "$work/lonely/games"
cp "$launcher" "$work/lonely/games/plimbo"
status=0
(cd "$work/elsewhere" && exec "${player[@]}" env -i PATH=/usr/bin:/bin HOME="$home" \
    "$work/lonely/games/plimbo") >"$refused_log" 2>&1 || status=$?
message=$(sed -n 's/^plimbo: //p' "$refused_log")
[[ $status == 1 && $message == "the game's program "*" is missing: reinstall Plimbo" ]] ||
    fail "the launcher without the program ended with $status: $(cat "$refused_log")"
documented "$message" || fail "the manual page does not list the message: $message"

status=0
"$launcher" --no-such-option >"$refused_log" 2>&1 || status=$?
message=$(sed -n 's/^plimbo: //p' "$refused_log")
[[ $status == 2 ]] && documented "$message" ||
    fail "an unknown option: status $status, $(cat "$refused_log")"
[[ $("$launcher" --version) == "plimbo $version" ]] || fail "--version: $("$launcher" --version)"
grep -q '^Usage: plimbo' <<<"$("$launcher" --help)" || fail "--help gives no usage"
[[ -z $(ls -A "$work/elsewhere") ]] || fail "the launcher wrote into the folder it was started in"

echo "== the player's own folder, also behind a link, starts the game as before"
# Without a display the game says so: the launcher has started it.
base=$(case_folder linked-own)
mkdir -p "$work/cases/own-target"
mine "$work/cases/own-target"
chmod 700 "$work/cases/own-target"
rmdir "$base/plimbo"
ln -s "$work/cases/own-target" "$base/plimbo"
launch HOME="$home" XDG_DATA_HOME="$base"
grep -q '^Plimbo: no display: ' "$refused_log" && ((status == 1)) ||
    fail "the launcher did not start the game in the player's own folder: $(cat "$refused_log")"
documented "$(sed -n 's/^Plimbo: //p' "$refused_log")" ||
    fail "the manual page does not list the game's message: $(cat "$refused_log")"
[[ -L $work/cases/own-target/dat/plimbo.sdl ]] || fail "no dat/plimbo.sdl in the folder linked to"

echo "== an upgrade with dpkg"
# The packages of a later version, built the same way, as the next release would come.
later=$version.1
changelog() { dpkg-parsechangelog -l "$repo/debian/changelog" -S "$1"; }
a_day_later=$(date -R -u --date=@$(($(changelog Timestamp) + 86400)))
{
    printf 'plimbo (%s) unstable; urgency=medium\n\n  * The next release.\n\n' "$later"
    printf ' -- %s  %s\n\n' "$(changelog Maintainer)" "$a_day_later"
    cat "$repo/debian/changelog"
} >"$work/later-changelog"
build_packages "$work/later/plimbo" "$work/later-changelog"
later_program=$work/later/plimbo_${later}_amd64.deb
later_data=$work/later/plimbo-data_${later}_all.deb
[[ $(field "$later_program" Version) == "$later" ]] || fail "the later package's version is not $later"
# The new program is not set up against the old data.
rootdpkg -i "$later_program" >"$work/dpkg.log" 2>&1 &&
    fail "dpkg set up plimbo $later with plimbo-data $version"
installed plimbo "$later" && fail "plimbo $later is set up beside plimbo-data $version"
rootdpkg -i "$later_data" >>"$work/dpkg.log" 2>&1 && rootdpkg --configure -a >>"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg did not upgrade the packages"; }
installed plimbo "$later" && installed plimbo-data "$later" ||
    fail "the packages are not upgraded: $(rootdpkg -l | tail -n 2)"
[[ -z $(rootdpkg --audit 2>&1) ]] || fail "dpkg --audit after the upgrade: $(rootdpkg --audit 2>&1)"
launch HOME="$home"
grep -q '^Plimbo: no display: ' "$refused_log" ||
    fail "the upgraded launcher did not start the game: $(cat "$refused_log")"
[[ -f $(readlink "$folder/dat/plimbo.sdl") ]] || fail "the player's link lost the sound library"

echo "== the removal with dpkg"
rootdpkg --purge plimbo plimbo-data >"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log" >&2; fail "dpkg did not remove the packages"; }
left=$(cd "$root" && find . -mindepth 1 -path ./var -prune -o -print)
[[ -z $left ]] || fail "the removal left in the root: $left"
# The player's folder stays, as the README and the manual page say, its link pointing nowhere.
[[ -f $table && -L $folder/dat/plimbo.sdl && ! -e $folder/dat/plimbo.sdl ]] ||
    fail "the player's folder is not as the README says after the removal"

echo "PASS: two builds in folders of different names made the same packages byte for byte;" \
    "the README's run-time list holds; the packages' fields, hardening, debugging symbols and" \
    "copyright file are right and lintian reports nothing; installed with dpkg, the desktop" \
    "entry, the metadata and the manual page check out, the desktop entry's Exec started the" \
    "game as a player, a game ended and the name was saved in the player's folder, with nothing" \
    "written in the root; the launcher refused every folder it must; the upgrade to a later" \
    "build and the removal went through"
