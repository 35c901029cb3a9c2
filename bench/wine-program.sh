#!/usr/bin/env bash
# Runs bench_program_from_outside (bench/program_from_outside.cpp) on the installed Windows
# program: a fresh Wine prefix in the build folder on an X display of its own (SCREEN,
# default 1920x1080x24) with the trayer tray host, and the installer of
# scripts/package-windows.sh.
#   bench/wine-program.sh [SCREEN]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${BUILD_DIR:-$root/build}")
version=$(sed -n 's/^project(glimbrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
installer="${WIN_BUILD_DIR:-$root/build-windows}/glimbrel-setup-$version.exe"
[[ -f $installer ]] || { echo "no $installer: run scripts/package-windows.sh" >&2; exit 1; }
unset APPDATA XDG_CONFIG_HOME

source "$root/scripts/wine-session.sh"
wine_session "$build/wine-bench-prefix" "${1:-1920x1080x24}"
wine_tray_host
"$build/bench/bench_program_from_outside" "$installer"
