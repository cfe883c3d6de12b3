#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 30), as many at a
# time as there are cores. Usage: fuzz/run.sh [SECONDS]. The build goes to
# $PLIMBO_FUZZ_BUILD (default build-fuzz in the repository). Exits non-zero when a target
# finds a crash.
set -euo pipefail

seconds="${1:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PLIMBO_FUZZ_BUILD:-$root/build-fuzz}"
targets=(highscore_reader_fuzz sound_library_fuzz name_round_trip_fuzz sound_conversion_fuzz
    kerning_fuzz)

cmake -S "$root" -B "$build" -DPLIMBO_FUZZ=ON -DPLIMBO_GAME=OFF -DPLIMBO_BENCH=OFF \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIMBO_WERROR=ON
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# Seeds: the table file of a first game (level 12, 1250 points, "ABC"), a sound library of
# one 4-byte sound, and names typed with line ends, Ctrl-Z and Backspaces (byte 8). The first
# byte of a table seed picks the read size.
corpus="$build/fuzz-corpus"
for target in "${targets[@]}"; do
    mkdir -p "$corpus/$target"
done
mkdir -p "$build/fuzz-artifacts"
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
cp "$corpus/sound_library_fuzz/seed-one-sound" "$corpus/sound_conversion_fuzz/"
printf 'ABC' > "$corpus/name_round_trip_fuzz/seed-plain"
printf 'A\rB\r\nC\032D\tE' > "$corpus/name_round_trip_fuzz/seed-control-bytes"
printf 'N\303\251\010\001X\010\000' > "$corpus/name_round_trip_fuzz/seed-backspaces"

# A GPOS table with one kerning lookup of two pair adjustment subtables: the first kind,
# glyph 1 before glyph 2 closer by 80 units, and by classes, glyph 3 before 4 or 5 by 64.
{
    printf '\x00\x01\x00\x00\x00\x00\x00\x0a\x00\x18'     # header
    printf '\x00\x01kern\x00\x08\x00\x00\x00\x01\x00\x00' # features
    printf '\x00\x01\x00\x04\x00\x02\x00\x00\x00\x02\x00\x0a\x00\x22' # lookups
    printf '\x00\x01\x00\x0c\x00\x04\x00\x00\x00\x01\x00\x12' # pairs by glyph
    printf '\x00\x01\x00\x01\x00\x01\x00\x01\x00\x02\xff\xb0'
    printf '\x00\x02\x00\x18\x00\x04\x00\x00\x00\x1e\x00\x26\x00\x02\x00\x02' # by class
    printf '\x00\x00\x00\x00\x00\x00\xff\xc0'
    printf '\x00\x01\x00\x01\x00\x03\x00\x01\x00\x03\x00\x01\x00\x01'
    printf '\x00\x02\x00\x01\x00\x04\x00\x05\x00\x01'
} > "$corpus/kerning_fuzz/seed-pairs"

# What a target may take: the conversion target converts in 4 MiB, so no allocation of it
# comes near 64 MiB unless a budget fails.
declare -A options=([sound_conversion_fuzz]="-malloc_limit_mb=64")

run() {
    local target=$1
    # shellcheck disable=SC2086  # the options are words
    "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 ${options[$target]:-} \
        -artifact_prefix="$build/fuzz-artifacts/$target-" "$corpus/$target" \
        >"$build/fuzz-artifacts/$target.log" 2>&1
}

status=0
pids=()
names=()
for target in "${targets[@]}"; do
    echo "== $target: $seconds s"
    run "$target" &
    pids+=($!)
    names+=("$target")
    # No more at a time than there are cores.
    while (($(jobs -rp | wc -l) >= $(nproc))); do
        wait -n || true
    done
done
for k in "${!pids[@]}"; do
    target=${names[$k]}
    if wait "${pids[$k]}"; then
        grep -E '^(Done|stat::(number_of_executed_units|peak_rss_mb))' \
            "$build/fuzz-artifacts/$target.log" | sed "s/^/$target: /"
    else
        echo "== $target found a crash; see $build/fuzz-artifacts" >&2
        tail -40 "$build/fuzz-artifacts/$target.log" >&2
        status=1
    fi
done
exit "$status"
