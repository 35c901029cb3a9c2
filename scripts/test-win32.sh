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

source "$root/scripts/wine-session.sh"
cat >"$session/win7.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\AppDefaults\test_win32_system_win7.exe]
"Version"="win7"
REG
# One test program runs, under another name, as Windows 7.
wine_session "$build/wine-prefix" 1280x800x24 "$session/win7.reg"
# Known pixels under every window: the grab test compares against this colour.
root_color=3a6b9c
xsetroot -solid "#$root_color"
export GLIMBREL_TEST_DESKTOP="0,0,1280,800" GLIMBREL_TEST_ROOT_COLOR="$root_color"
# Wine's desktop and service processes are started here, outside every test.
wine64 "$out/win32_child.exe" >/dev/null 2>&1 </dev/null || true

export GLIMBREL_TEST_EXPECT_VERSION="10.0.19045.3803"
export GLIMBREL_TEST_MEMTOTAL_KB=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo)
export GLIMBREL_TEST_CPU_MODEL="$(awk -F": " '/^model name/ {print $2; exit}' /proc/cpuinfo)"
# The tests run on a terminal of their own, so that Wine gives them a console (the Ctrl+C
# test needs one); their output still reaches ctest through pipes.
script -qec "ctest --test-dir '$out' --output-on-failure" /dev/null
