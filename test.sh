#!/usr/bin/env bash
# Builds Plimbo and runs every test: the format check, the optimised build's tests (the real
# window under a virtual X display included), the README's play and benchmark commands as it
# writes them, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer with
# assertions on, and the fuzzers for 30 seconds each.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
plimbo_install_packages "${PLIMBO_BUILD_PACKAGES[@]}" "${PLIMBO_TEST_PACKAGES[@]}"
jobs=$(nproc)

echo "== Format check"
git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
    'bench/*.cpp' 'fuzz/*.cpp' | xargs clang-format --dry-run --Werror

echo "== Optimised build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLIMBO_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== The README's commands: ./play.sh from a fresh copy, the benchmarks"
tests/readme_commands.sh

echo "== Sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer, assertions on)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DPLIMBO_SANITIZE=ON -DPLIMBO_GAME=OFF \
    -DPLIMBO_BENCH=OFF -DPLIMBO_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== Fuzzers"
fuzz/run.sh 30

echo "== All tests passed"
