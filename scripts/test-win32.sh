#!/usr/bin/env bash
# Cross-builds the Windows backend and its tests (tests/win32) with mingw-w64 and runs them
# under Wine, in a fresh Wine prefix in the build folder and on an X display of its own, so
# that its windows and hotkeys never meet the other tests. Exits non-zero on any failure.
#   scripts/test-win32.sh [--build-only] [build folder]
# --build-only cross-builds and runs nothing: scripts/test.sh does that before the tests, so
# that the compilers do not compete with the tests for the CPU.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=false
if [[ "${1:-}" == "--build-only" ]]; then
  build_only=true
  shift
fi
build=$(realpath -m "${1:-${BUILD_DIR:-$root/build}}")
out="$build/win32"

cmake -S "$root/tests/win32" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$out" --parallel "$(nproc)"
if $build_only; then
  exit 0
fi

session=$(mktemp -d /tmp/glimbrel-wine.XXXXXX)
xvfb_pid=""
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  if [[ -n "$xvfb_pid" ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$session"
}
trap cleanup EXIT

# Known pixels under every window: the grab test compares against this colour.
root_color=3a6b9c
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x800x24 -nolisten tcp -noreset \
  >"$session/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 10 -u "$displayfd" number || { echo "test-win32: Xvfb did not start" >&2; exit 1; }
exec {displayfd}<&-
export DISPLAY=":$number"
xsetroot -solid "#$root_color"
export GLIMBREL_TEST_DESKTOP="0,0,1280,800" GLIMBREL_TEST_ROOT_COLOR="$root_color"

# A new prefix for every run (about 18 s): nothing of an earlier run is left in it.
rm -rf "$WINEPREFIX"
wine64() { /usr/lib/wine/wine64 "$@"; }
wine64 wineboot --init >"$session/wineboot.log" 2>&1
# Windows 10 22H2, a build with display affinity for exclusion (Wine's own win10 is 1903),
# one test program under another name that runs as Windows 7, and windows that Wine does
# not hand to a window manager (there is none; Wine would wait 2 s for it at every close).
wine64 winecfg -v win10 >/dev/null 2>&1
cat >"$session/version.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion]
"CurrentBuild"="19045"
"CurrentBuildNumber"="19045"
"DisplayVersion"="22H2"
"UBR"=dword:00000edb

[HKEY_CURRENT_USER\Software\Wine\AppDefaults\test_win32_system_win7.exe]
"Version"="win7"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"
REG
wine64 regedit /S "Z:${session//\//\\}\\version.reg" >/dev/null 2>&1
wineserver -w
# One Wine session for all tests: a server that stays, and its desktop and service processes
# started here, so that they hold none of a test's output (ctest would wait for them).
wineserver -p
wine64 "$out/win32_child.exe" >/dev/null 2>&1 </dev/null || true

export GLIMBREL_TEST_EXPECT_VERSION="10.0.19045.3803"
export GLIMBREL_TEST_MEMTOTAL_KB=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo)
export GLIMBREL_TEST_CPU_MODEL="$(awk -F": " '/^model name/ {print $2; exit}' /proc/cpuinfo)"
# The tests run on a terminal of their own, so that Wine gives them a console (the Ctrl+C
# test needs one); their output still reaches ctest through pipes.
script -qec "ctest --test-dir '$out' --output-on-failure" /dev/null
