#!/usr/bin/env bash
# Installs what is missing, builds mivo and runs the whole test suite.
# Usage: scripts/test.sh [build-dir] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
"$root/scripts/install-deps.sh"
# Tests on, whatever an earlier run (scripts/run-example.sh) left in the cache.
"$root/scripts/build.sh" "$dir" -DMIVO_BUILD_TESTS=ON "$@"
ctest --test-dir "$dir" --output-on-failure -j "${MIVO_BUILD_JOBS:-$(nproc)}"
