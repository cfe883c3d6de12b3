#!/usr/bin/env bash
# Builds Plimbo and runs every test: the format check, the README's ./play.sh, the optimised
# build's tests (the real window under a virtual X display included), the README's benchmark
# commands as it writes them, the same tests (but those of the whole game) built with
# AddressSanitizer and UndefinedBehaviorSanitizer with assertions on, the platform's, the
# mix's and the painter's tests (where the game's threads run) built with ThreadSanitizer, the Debian packages built by the
# README's install commands (twice, compared) and checked, the game alone in MinSizeRel, and the
# fuzzers for 30 seconds each. The sanitizers' build is Clang's, the others GCC's.
# Warnings are errors throughout. Each step says how long it took.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
plimbo_install_packages "${PLIMBO_BUILD_PACKAGES[@]}" "${PLIMBO_TEST_PACKAGES[@]}"
jobs=$(nproc)
# Every build folder below takes the pictures the first one rendered from this cache
# (cmake/RenderPicture.cmake). Its first picture makes the folder: a build/ that stood before
# ./play.sh would send the README's ./play.sh to a copy of the repository.
export PLIMBO_ART_CACHE=${PLIMBO_ART_CACHE:-$PWD/build/art-cache}

step_name=
step_start=$SECONDS
# Ends the step under way, telling its time, and begins the next one (none: the end).
step() {
    [[ -n $step_name ]] && echo "-- $step_name: $((SECONDS - step_start)) s"
    step_name=$1
    step_start=$SECONDS
    [[ -z $step_name ]] || echo "== $step_name"
}

step "Format check"
git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
    'bench/*.cpp' 'fuzz/*.cpp' | xargs clang-format --dry-run --Werror

step "./play.sh as the README gives it"
tests/readme_commands.sh play

step "Optimised build and its tests"
# The build folder ./play.sh uses, configured as it configures it, so that the build goes on
# from what it made (in a fresh clone). Warnings fail the step all the same.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIMBO_WERROR=OFF >/dev/null
cmake --build build -j"$jobs" 2>&1 | tee build/build.log
if grep -E '^[^ ]+:[0-9]+(:[0-9]+)?: warning: ' build/build.log; then
    echo "FAIL: compiler warnings in the optimised build" >&2
    exit 1
fi
ctest --test-dir build --output-on-failure -j"$jobs"

step "Sanitizer build with Clang (AddressSanitizer, UndefinedBehaviorSanitizer, assertions on), beside the README's benchmark commands"
# The benchmarks mostly wait (for the display, for idle seconds to pass), so they run while
# the sanitizer build compiles; their figures are for people, not pass or fail.
tests/readme_commands.sh bench >build/readme-bench.log 2>&1 &
bench_pid=$!
# A session bus of their own for the sanitizers' runs, named to them alone: with none named,
# D-Bus (which SDL starts) forks a child to run dbus-launch, and a child forked from a
# sanitized program can hang in the sanitizer's locks before it execs.
mapfile -t session_bus < <(dbus-daemon --session --fork --print-address=1 --print-pid=1)
trap 'kill "${session_bus[1]}" 2>/dev/null || true' EXIT
export DBUS_SESSION_BUS_ADDRESS=${session_bus[0]}
# The platform's own tests (drawing, mixing, the event loop) included; the tests that start
# the whole game under a virtual display run in the optimised build only. Built with Clang,
# which is the game's second compiler: its warnings fail the step as GCC's do the others (and
# on two cores it builds and runs these tests in 140 s where GCC took 230).
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
    -DPLIMBO_SANITIZE=ON -DPLIMBO_BENCH=OFF -DPLIMBO_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs" --label-exclude window
bench_status=0
wait "$bench_pid" || bench_status=$?
cat build/readme-bench.log
((bench_status == 0)) || { echo "FAIL: the README's benchmark commands" >&2; exit 1; }

step "ThreadSanitizer build of the platform's, the mix's and the painter's tests (the audio device's thread, the feeder, the converting thread, the pictures)"
# Only the programs of the platform's, the mix's and the painter's tests, where every thread
# the game starts is run, and what they need; in the optimised build type, as ThreadSanitizer is slow enough.
# Its first report fails the step (tests/support/thread_sanitizer_options.cpp). The sound
# library is the optimised build's: made again under ThreadSanitizer, it made the step twice
# as long.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIMBO_SANITIZE=thread \
    -DPLIMBO_BENCH=OFF -DPLIMBO_WERROR=ON -DPLIMBO_SOUND_LIBRARY_MADE="$PWD/build/dat/plimbo.sdl" \
    >/dev/null
# GCC 12's ThreadSanitizer cannot lay out its shadow memory where the kernel spreads mmap
# addresses over more than 28 random bits (vm.mmap_rnd_bits, 32 on some newer kernels): there
# its programs (the sound library maker that the build runs among them) run without address
# randomisation.
tsan_run=()
if (($(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28) > 28)); then
    tsan_run=(setarch "$(uname -m)" -R)
fi
"${tsan_run[@]}" cmake --build build-tsan -j"$jobs" --target plimbo_platform_tests plimbo_mix_tests \
    plimbo_paint_tests
"${tsan_run[@]}" ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L 'platform|mix|paint'
kill "${session_bus[1]}"
unset DBUS_SESSION_BUS_ADDRESS

step "The Debian packages, built twice and a later version, and the game without GoogleTest in MinSizeRel"
# GoogleTest and Google Benchmark not even looked for in the other build types: a packager's
# machine may have neither.
game_only=(-DBUILD_TESTING=OFF -DPLIMBO_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --no-warn-unused-cli)
# The packages, built as the README tells players to, and checked.
tests/package/package_test.sh build/package-screenshots
cmake -S . -B build-minsizerel -DCMAKE_BUILD_TYPE=MinSizeRel "${game_only[@]}" >/dev/null
cmake --build build-minsizerel -j"$jobs" --target plimbo

step "Fuzzers"
fuzz/run.sh 30

step ""
echo "== All tests passed in $SECONDS s"
