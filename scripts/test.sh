#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test: the plain
# build, the address/undefined-behaviour sanitizer build, and the thread
# sanitizer build of the programs that start threads. Every ctest call fails
# when it runs no test, and ends with its count ("... tests failed out of N").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# The formatter's config is the project's style: a file it would change fails.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
jobs=$(nproc)

stage() { printf '\n==== %s\n' "$*"; }

for preset in dev asan-ubsan; do
  stage "$preset: every test program"
  rm -rf "build/$preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs" --no-tests=error
done

# The transfer threads, rings and every other program labelled "threads"
# (tests/CMakeLists.txt) under the thread sanitizer.
stage "tsan: the programs labelled threads"
rm -rf build/tsan
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target thread_tests
ctest --preset tsan -j "$jobs" -L threads --no-tests=error

# ---- Later stages go here (each a `stage` line, its build, and a run that
# fails when it runs nothing). ------------------------------------------------

echo "all tests passed"
