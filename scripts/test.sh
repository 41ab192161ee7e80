#!/usr/bin/env bash
# Installs what is missing, builds from scratch and runs every test: the plain
# build, the address/undefined-behaviour sanitizer build, the thread sanitizer
# build of the programs that start threads, the fuzz targets, the Windows build
# under wine with its installer, and the Debian package. Every ctest call fails when it runs no test, and ends with its count
# ("... tests failed out of N").
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# Objects compiled before, here or in another checkout, are taken from the
# compiler cache; the builds themselves still start from empty folders.
if command -v ccache >/dev/null; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$PWD"
fi
# The formatter's config is the project's style: a file it would change fails.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
# No include line runs back up the layers (the order is in the script).
scripts/check-layers.sh
# JOBS=N caps the build and test jobs (a shared machine); default: every core.
jobs=${JOBS:-$(nproc)}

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

# The fuzz targets (clang 14, libFuzzer, address and undefined-behaviour
# sanitizers), each for a short time from its seed corpus; a finding fails.
stage "fuzz: every target for ${KORVEX_FUZZ_SECONDS:-60} s"
scripts/fuzz.sh "${KORVEX_FUZZ_SECONDS:-60}"

# The Windows program (mingw-w64, static) under wine, in a prefix made in the
# build folder: every test program that builds there, the six golden
# scenarios from the built program, then the installer and the zip, installed
# and removed in a prefix of their own.
stage "windows: test programs and golden scenarios under wine, installer and zip"
rm -rf build/windows
cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows -j "$jobs" --no-tests=error
scripts/check-windows-package.sh build/windows

# The Debian package, built and checked unpacked in a scratch root.
stage "package: build, unpack, check"
rm -rf build/package
scripts/package.sh

echo "all tests passed"
