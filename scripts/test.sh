#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test: the plain
# build, the address/undefined-behaviour sanitizer build, and the thread
# sanitizer build of the threaded tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# The formatter's config is the project's style: a file it would change fails.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
jobs=$(nproc)
for preset in dev asan-ubsan; do
  rm -rf "build/$preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
# The transfer threads and rings under the thread sanitizer.
rm -rf build/tsan
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target link_tests core_tests
ctest --preset tsan -j "$jobs" -R '^(link_tests|core_tests)' 
echo "all tests passed"
