#!/usr/bin/env bash
# Installs what is missing, builds and starts Glimbrel on the user's display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Glimbrel needs a graphical desktop, and no display was found (DISPLAY is not set)." >&2
  echo "Run this from a terminal inside your desktop session." >&2
  exit 1
fi
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${BUILD_DIR:-$root/build}/glimbrel"
