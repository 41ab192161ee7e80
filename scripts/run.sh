#!/usr/bin/env bash
# Installs what is missing, builds the release program and runs it: against a
# real shifter when one is plugged in, else against the simulated shifter.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target korvex-tool
exec build/release/korvex-tool "$@"
