#!/usr/bin/env bash
# Configures and builds into build/ (Release by default; BUILD_TYPE overrides).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${BUILD_DIR:-$root/build}"
# Paths relative to the checkout, so that ccache serves every clone of it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
  ${CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "$(nproc)"
