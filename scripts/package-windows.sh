#!/usr/bin/env bash
# Makes the Windows installer, build-windows/glimbrel-setup-<version>.exe, from a fresh
# clone: installs what is missing, builds the libraries (or takes them from the cache,
# scripts/build-windows-deps.sh), the icon renderer for this machine, the program for
# Windows, stages and strips what ships, and compiles packaging/windows/glimbrel.iss with
# Inno Setup under Wine.
#   scripts/package-windows.sh [--version X.Y.Z]
# --version names the installer's version instead of the project's (the tests make a
# "newer" installer with it). WIN_BUILD_DIR (default build-windows) is the Windows build,
# BUILD_DIR (default build) the build for this machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(glimbrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
if [[ ${1:-} == "--version" ]]; then
  version=$2
fi
host_build="${BUILD_DIR:-$root/build}"
win_build="${WIN_BUILD_DIR:-$root/build-windows}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

"$root/scripts/install-deps.sh"
prefix=$("$root/scripts/build-windows-deps.sh" | tail -1)

if [[ ! -x $host_build/packaging/render_icons ]]; then
  cmake -S "$root" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" \
    ${CMAKE_ARGS:-} >/dev/null
  cmake --build "$host_build" --parallel "$(nproc)" --target render_icons
fi

cmake -S "$root" -B "$win_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DGLIMBREL_WIN_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DGLIMBREL_HOST_RENDER_ICONS="$host_build/packaging/render_icons" \
  ${CMAKE_ARGS:-} >/dev/null
cmake --build "$win_build" --parallel "$(nproc)"

stage="$win_build/stage"
rm -rf "$stage"
cmake --install "$win_build" --prefix "$stage" >/dev/null
find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded

# The compiler is a 32-bit Windows program; it gets a Wine prefix of its own.
iscc="$root/packaging/windows/node_modules/innosetup/bin/ISCC.exe"
winpath() { echo "Z:$(realpath "$1" | tr / '\\')"; }
export WINEPREFIX="$win_build/wine-iscc" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
[[ -d $WINEPREFIX ]] || DISPLAY= wine wineboot --init >/dev/null 2>&1
DISPLAY= wine "$iscc" /Q "/DAppVersion=$version" "/DStageDir=$(winpath "$stage")" \
  "/DOutputDir=$(winpath "$win_build")" "$(winpath "$root/packaging/windows/glimbrel.iss")"
wineserver -k 2>/dev/null || true
echo "$win_build/glimbrel-setup-$version.exe"
