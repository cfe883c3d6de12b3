#!/usr/bin/env bash
# Runs the commands the README gives a player and a developer, exactly as it writes them:
#   play: ./play.sh from a fresh clone, under a virtual display: the window must come up
#         showing the menu, and Esc must end the game and the script with status 0. A
#         repository without a build folder (a fresh clone, as CI's) runs it where it is, so
#         that the test command's own build goes on from the one ./play.sh made; otherwise
#         it runs in a fresh copy of the repository (its tracked and new files). The build
#         must give no compiler warning.
#   bench: the commands of the README's Benchmarks section, in this repository, whose
#         build/ the test command has made.
#   install FOLDER [CHANGELOG]: the commands of the README's "Install the game" section that
#         build the Debian packages, without warnings, in a fresh copy of the repository made at
#         FOLDER (with CHANGELOG for its debian/changelog, if given: a later version, as the
#         next release would come); the packages are written beside it, in FOLDER's parent,
#         and must be where
#         the install command looks for them. The lines run through sudo (apt-get update,
#         apt-get build-dep, which installs what scripts/setup.sh reads from the same
#         debian/control, and the install itself) are left out:
#         tests/package/package_test.sh installs the packages into a scratch root instead of
#         changing this machine.
# ./test.sh itself is what CI runs.
#
#   tests/readme_commands.sh play|bench|install FOLDER [CHANGELOG]
#
# Needs Xvfb, xdotool, xwd (x11-apps) and convert (imagemagick).
set -euo pipefail

root=$(realpath "$(dirname "$0")/..")
mode=${1:-}
[[ $mode == play || $mode == bench || ($mode == install && -n ${2:-}) ]] ||
    { echo "usage: $0 play|bench|install FOLDER" >&2; exit 2; }
source "$root/scripts/xvfb.sh"
source "$root/scripts/window_checks.sh"
source "$root/scripts/readme.sh"
plimbo_work_folder

fail_log=$work/play.log
fail_log_title="the last lines of ./play.sh's output"
fail_log_lines=30

# Runs each command of the block as it stands, in the repository, all output to $work/run.log
# as well as to standard output, and tells how long each took.
run_commands() {
    local command start
    while IFS= read -r command; do
        [[ -z ${command// /} ]] && continue
        echo "\$ $command"
        start=$SECONDS
        bash -euo pipefail -c "$command" </dev/null 2>&1 | tee -a "$work/run.log" ||
            fail "the README's command failed: $command"
        echo "(took $((SECONDS - start)) s)"
    done
}

# What a clone would hold: the files git knows of, as they are now in the work tree, copied to
# the new folder $1.
copy_repository() {
    mkdir -p "$1"
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
        tar --null -T - -cf -) | tar -C "$1" -xf -
}

if [[ $mode == bench ]]; then
    commands=$(plimbo_readme_block Benchmarks)
    [[ -n $commands ]] || fail "no sh block in the README's Benchmarks section"
    cd "$root"
    run_commands <<<"$commands"
    echo "PASS: the README's benchmark commands ran"
    exit 0
fi

if [[ $mode == install ]]; then
    commands=$(plimbo_readme_block "Install the game")
    [[ -n $commands ]] || fail "no sh block in the README's section Install the game"
    # The version the README names is debian/changelog's; a later one's packages are named so.
    version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
    changelog=${3:-$root/debian/changelog}
    mapfile -t packages < <(grep '^sudo apt install ' <<<"$commands" | grep -o -E '[^ ]+\.deb' |
        sed "s/_${version}_/_$(dpkg-parsechangelog -l "$changelog" -S Version)_/")
    ((${#packages[@]} > 0)) || fail "the README's install commands name no package"
    copy=$(realpath -m "$2")
    [[ ! -e $copy ]] || fail "$copy is there already"
    copy_repository "$copy"
    [[ -z ${3:-} ]] || cp "$3" "$copy/debian/changelog"
    cd "$copy"
    grep -v '^sudo ' <<<"$commands" | run_commands
    if grep -E '^[^ ]+:[0-9]+(:[0-9]+)?: warning: ' "$work/run.log" >&2; then
        fail "the README's package build gave compiler warnings"
    fi
    for package in "${packages[@]}"; do
        [[ -f $package ]] || fail "the README's build made no $package for its install command"
    done
    echo "PASS: the README's commands built ${packages[*]} in $copy"
    exit 0
fi

plimbo_start_xvfb "$work" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

if [[ ! -e $root/build ]]; then
    echo "== ./play.sh in this fresh clone"
    copy=$root
else
    echo "== ./play.sh in a fresh copy of the repository"
    copy=$work/plimbo
    copy_repository "$copy"
    [[ ! -e $copy/build ]] || fail "the copy already holds a build folder"
fi

(cd "$copy" && exec ./play.sh) >"$work/play.log" 2>&1 &
game_pid=$!

# The build comes first, so the window may take minutes on a small machine.
window=
for _ in $(seq 6000); do
    kill -0 "$game_pid" 2>/dev/null || {
        status=0
        wait "$game_pid" || status=$?
        game_pid=
        fail "./play.sh ended with status $status before a window showed"
    }
    window=$(xdotool search --name '^Plimbo$' 2>/dev/null | head -1) || true
    [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || fail "no window named Plimbo within 10 minutes of ./play.sh"

# The menu is drawn: the middle of the screen is not the black of an empty window, and the
# screen holds more than one colour.
menu_drawn() {
    xwd -root -silent | convert xwd:- "png:$work/menu.png" || return 1
    local middle colours
    middle=$(convert "$work/menu.png" -crop 1x1+512+384 +repage -depth 8 txt:- |
        grep -o '#[0-9A-Fa-f]\{6\}' | head -1)
    colours=$(convert "$work/menu.png" -format '%k' info:)
    [[ ${middle^^} != "#000000" && $colours -gt 1 ]]
}
menu=
for _ in $(seq 100); do
    if menu_drawn; then
        menu=yes
        break
    fi
    sleep 0.1
done
[[ -n $menu ]] || fail "the window shows no menu within 10 s"

xdotool key Escape
ends_well ./play.sh
[[ -f $copy/build/dat/plimbo.sdl ]] || fail "./play.sh left no build/dat/plimbo.sdl"
# Warnings are errors in the test command; this build is the first to compile most files.
if grep -E '^[^ ]+:[0-9]+(:[0-9]+)?: warning: ' "$work/play.log" >&2; then
    fail "the build of ./play.sh gave compiler warnings"
fi
echo "PASS: ./play.sh built the game from a fresh clone, showed the menu and ended on Esc"

