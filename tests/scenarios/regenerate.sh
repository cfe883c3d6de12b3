#!/bin/sh
# Rewrites the expected trace of simulator scenarios after an intended change:
#   tests/scenarios/regenerate.sh BUILD_FOLDER [NAME ...]
# Without names every scenario is rewritten. Build plimbo-sim first. Then read
# `git diff tests/scenarios` line by line before committing: the new trace becomes the truth.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 BUILD_FOLDER [NAME ...]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
sim="$build/tools/plimbo-sim"
[ -x "$sim" ] || { echo "$sim is missing: build the target plimbo-sim" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ $# -eq 0 ]; then
    set -- $(cd "$here" && ls *.sim | sed 's/\.sim$//')
fi
for name in "$@"; do
    name=${name%.sim}
    [ -f "$here/$name.sim" ] || { echo "no scenario $here/$name.sim" >&2; exit 1; }
    cmake -DSIM="$sim" -DSCENARIO="$here/$name" -DLIBRARY="$build/dat/plimbo.sdl" \
          -DWORK="$scratch/$name" -DREGENERATE=1 -P "$here/run_scenario.cmake"
done
echo "Now read: git diff -- tests/scenarios"
