#!/usr/bin/env bash
# Installs what is missing, builds, checks formatting, starts the services the tests need
# and runs every test through CTest. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Each step says how long it took, so that a slow CI run shows where its time went.
step() {
  local name=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  echo "test.sh: $name took $((SECONDS - start)) s" >&2
  return "$status"
}
step install "$root/scripts/install-deps.sh"
step format "$root/scripts/check-format.sh"
step build "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
step win32-build "$root/scripts/test-win32.sh" --build-only "$build"
# The Windows program and its installers, for test_windows_app: the libraries come from the
# cache after the first run (scripts/build-windows-deps.sh).
step windows-deps "$root/scripts/build-windows-deps.sh"
step windows-package "$root/scripts/package-windows.sh"
step windows-package-newer "$root/scripts/package-windows.sh" --version "${WINDOWS_NEWER_VERSION:-99.0.0}"
rm -rf "$build/test-tmp"
# Most tests wait on servers, windows and timers rather than compute: eight at a time even
# on two cores.
jobs=$(nproc)
((jobs >= 8)) || jobs=8
step tests "$root/scripts/test-session.sh" \
  ctest --test-dir "$build" --output-on-failure --parallel "${TEST_JOBS:-$jobs}" "$@"
