#!/usr/bin/env bash
# Runs the test of the installed Windows program (tests/e2e/windows) under Wine: a fresh
# Wine prefix in the build folder, on an X display of its own with the trayer tray host, so
# that its windows and hotkeys never meet the other tests. The installers are those of
# scripts/package-windows.sh: build-windows/glimbrel-setup-<version>.exe and the "newer"
# one the update test upgrades to (WINDOWS_NEWER_VERSION, default 99.0.0).
#   scripts/test-windows.sh TEST_PROGRAM [build folder [test functions...]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
test_program=$1
build=$(realpath -m "${2:-${BUILD_DIR:-$root/build}}")
win_build="${WIN_BUILD_DIR:-$root/build-windows}"
version=$(sed -n 's/^project(glimbrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
newer=${WINDOWS_NEWER_VERSION:-99.0.0}

export GLIMBREL_WIN_INSTALLER="$win_build/glimbrel-setup-$version.exe"
export GLIMBREL_WIN_NEWER_INSTALLER="$win_build/glimbrel-setup-$newer.exe"
export GLIMBREL_WIN_NEWER_VERSION=$newer
export GLIMBREL_WIN_PROBE="$build/win32/win32_probe.exe"
# The Windows side has its own per-user folders; the test session's would leak into Wine's.
unset APPDATA XDG_CONFIG_HOME

source "$root/scripts/wine-session.sh"
wine_session "$build/wine-app-prefix" 1280x800x24
wine_tray_host
"$test_program" "${@:3}"
