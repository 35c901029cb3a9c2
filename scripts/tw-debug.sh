#!/usr/bin/env bash
# Cross-builds the Windows backend and its tests (tests/win32) with mingw-w64 and runs them
# under Wine, in a fresh Wine prefix in the build folder and on an X server of its own, so
# that its windows and hotkeys never meet the other tests. Exits non-zero on any failure.
#   scripts/test-win32.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-${BUILD_DIR:-$root/build}}")
out="$build/win32"

cmake -S "$root/tests/win32" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$out" --parallel "$(nproc)"

session=$(mktemp -d /tmp/glimbrel-wine.XXXXXX)
xorg_pid=""
export WINEPREFIX="$build/wine-prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null || true
  if [[ -n "$xorg_pid" ]]; then
    kill "$xorg_pid" 2>/dev/null || true
    wait "$xorg_pid" 2>/dev/null || true
  fi
  rm -rf "$session"
}
trap cleanup EXIT

# Two monitors, the primary on the right, so that the Windows desktop starts at x = -800,
# and known pixels under every window: the grab test compares against this colour. The
# dummy driver's X server offers several outputs where Xvfb offers one.
root_color=3a6b9c
cat >"$session/xorg.conf" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 64000
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 2048 1024
  EndSubSection
EndSection
CONF
exec {displayfd}<> <(:)
Xorg -displayfd "$displayfd" -noreset -nolisten tcp -config "$session/xorg.conf" \
  -logfile "$session/xorg.log" -novtswitch -sharevts >/dev/null 2>&1 &
xorg_pid=$!
read -r -t 10 -u "$displayfd" number || { echo "test-win32: Xorg did not start" >&2; exit 1; }
exec {displayfd}<&-
export DISPLAY=":$number"
xrandr --newmode left 32.47 800 848 880 960 600 603 608 630 +hsync -vsync
xrandr --newmode primary 53.41 1024 1072 1104 1184 768 771 776 798 +hsync -vsync
xrandr --addmode DUMMY0 left
xrandr --addmode DUMMY1 primary
xrandr --output DUMMY0 --mode left --pos 0x0 --output DUMMY1 --mode primary --pos 800x0 --primary
xsetroot -solid "#$root_color"
export GLIMBREL_TEST_DESKTOP="-800,0,1824,768" GLIMBREL_TEST_ROOT_COLOR="$root_color"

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

export GLIMBREL_TEST_EXPECT_VERSION="10.0.19045.3803"
export GLIMBREL_TEST_MEMTOTAL_KB=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo)
export GLIMBREL_TEST_CPU_MODEL="$(awk -F": " '/^model name/ {print $2; exit}' /proc/cpuinfo)"
# The tests run on a terminal of their own, so that Wine gives them a console (the Ctrl+C
# test needs one); their output still reaches ctest through pipes.
/usr/lib/wine/wine64 /tmp/probe/m.exe; /usr/lib/wine/wine64 $out/test_win32_grab.exe | grep -v "^ok"; env | grep -i -E "^(DISPLAY|WINE)"
