#!/usr/bin/env bash
# Builds Plimbo and runs every test: the format check, the optimised build's tests (the real
# window under a virtual X display included), the README's play and benchmark commands as it
# writes them, the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer with
# assertions on, the game alone in the other build types and with Clang, the Debian package
# from the Release build, and the fuzzers for 30 seconds each. Warnings are errors throughout.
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

echo "== The game without GoogleTest: Release (and its Debian package), MinSizeRel, Clang Release"
# Not even looked for: a packager's machine may have neither GoogleTest nor Google Benchmark.
game_only=(-DBUILD_TESTING=OFF -DPLIMBO_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON --no-warn-unused-cli)
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release "${game_only[@]}" >/dev/null
rm -f build-release/plimbo_*.deb
cmake --build build-release -j"$jobs" --target package
tests/package/package_test.sh build-release/plimbo_*.deb build-release/screenshots
cmake -S . -B build-minsizerel -DCMAKE_BUILD_TYPE=MinSizeRel "${game_only[@]}" >/dev/null
cmake --build build-minsizerel -j"$jobs" --target plimbo
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    "${game_only[@]}" >/dev/null
cmake --build build-clang -j"$jobs" --target plimbo

echo "== Fuzzers"
fuzz/run.sh 30

echo "== All tests passed"
