#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 30).
# Usage: fuzz/run.sh [SECONDS]. The build goes to $PLIMBO_FUZZ_BUILD (default
# build-fuzz in the repository). Exits non-zero when a target finds a crash.
set -euo pipefail

seconds="${1:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PLIMBO_FUZZ_BUILD:-$root/build-fuzz}"
targets=(highscore_reader_fuzz sound_library_fuzz)

cmake -S "$root" -B "$build" -DPLIMBO_FUZZ=ON -DPLIMBO_GAME=OFF -DPLIMBO_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIMBO_WERROR=ON
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# Seeds: the table file of a first game (level 12, 1250 points, "ABC"), and a sound
# library of one 4-byte sound. The first byte of a table seed picks the read size.
corpus="$build/fuzz-corpus"
mkdir -p "$corpus/highscore_reader_fuzz" "$corpus/sound_library_fuzz" "$build/fuzz-artifacts"
{
    printf '\37712\r\n1250\r\n'
    for _ in 1 2 3 4 5 6 7 8; do printf '1\r\n0\r\n'; done
    printf '12 L   1250 P ABC\r\n'
    for dots in '      .' '     ...' '    .....' '   .......' '  .........' \
        ' ...........' '.............' ' ............'; do
        printf '%s\r\n' "$dots"
    done
} > "$corpus/highscore_reader_fuzz/seed-first-game"
printf '\002  -3\r\n$1F\r\n\032rest' > "$corpus/highscore_reader_fuzz/seed-forms"
{
    printf 'SL10\001\000\000\000'
    printf '\001\000\001\000\021\053\000\000\021\053\000\000\001\000\010\000\000\000'
    printf '\000\000\003cue\000\000\000\000\000\000\000\000'
    printf '\000\000\000\000\000\000\000\000\004\000\000\000'
    printf '\200\201\202\203'
} > "$corpus/sound_library_fuzz/seed-one-sound"

status=0
for target in "${targets[@]}"; do
    echo "== $target: $seconds s"
    if ! "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build/fuzz-artifacts/$target-" "$corpus/$target"; then
        echo "== $target found a crash; see $build/fuzz-artifacts" >&2
        status=1
    fi
done
exit "$status"
