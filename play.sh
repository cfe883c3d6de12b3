#!/usr/bin/env bash
# Builds Plimbo and starts it. The game's working folder is build/: it reads
# build/dat/plimbo.sdl and keeps its high-score table in build/highscr.qwe.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
plimbo_install_packages "${PLIMBO_BUILD_PACKAGES[@]}"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIMBO_WERROR=OFF >/dev/null
cmake --build build -j"$(nproc)" --target plimbo plimbo_sound_data
cd build
exec ./plimbo
