#!/usr/bin/env bash
# Installs what is missing, builds, checks formatting, starts the services the tests need
# and runs every test through CTest. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
rm -rf "$build/test-tmp"
exec "$root/scripts/test-session.sh" \
  ctest --test-dir "$build" --output-on-failure --parallel "${TEST_JOBS:-$(nproc)}" "$@"
