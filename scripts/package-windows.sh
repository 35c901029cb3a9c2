#!/usr/bin/env bash
# Makes the Windows installer, build-windows/glimbrel-setup-<version>.exe, from a fresh
# clone: installs what is missing, builds the libraries (or takes them from the cache,
# scripts/build-windows-deps.sh), the icon renderer for this machine, the program for
# Windows, stages and strips what ships, and compiles packaging/windows/glimbrel.iss with
# Inno Setup under Wine.
#   scripts/package-windows.sh [--version X.Y.Z]
# --version names the version of the installer and of the program in it instead of the
# project's (the tests make a "newer" installer with it); such a program is built in
# build-windows-<version>. WIN_BUILD_DIR (default build-windows) is the Windows build and
# where the installers land, BUILD_DIR (default build) the build for this machine; JOBS
# (default: the cores) the compilers at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(glimbrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
out_dir="${WIN_BUILD_DIR:-$root/build-windows}"
win_build=$out_dir
override=
if [[ ${1:-} == "--version" && $2 != "$version" ]]; then
  version=$2
  win_build="$out_dir-$version"
  override=$version
fi
host_build="${BUILD_DIR:-$root/build}"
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
  -DGLIMBREL_VERSION_OVERRIDE="$override" ${CMAKE_ARGS:-} >/dev/null
cmake --build "$win_build" --parallel "${JOBS:-$(nproc)}"

stage="$win_build/stage"
rm -rf "$stage"
cmake --install "$win_build" --prefix "$stage" >/dev/null
find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded

# The compiler is a 32-bit Windows program; it gets a Wine prefix of its own.
iscc="$root/packaging/windows/node_modules/innosetup/bin/ISCC.exe"
winpath() { echo "Z:$(realpath "$1" | tr / '\\')"; }
export WINEPREFIX="$out_dir/wine-iscc" WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
[[ -d $WINEPREFIX ]] || DISPLAY= wine wineboot --init >/dev/null 2>&1
DISPLAY= wine "$iscc" /Q "/DAppVersion=$version" "/DStageDir=$(winpath "$stage")" \
  "/DOutputDir=$(winpath "$out_dir")" "$(winpath "$root/packaging/windows/glimbrel.iss")"
wineserver -k 2>/dev/null || true
echo "$out_dir/glimbrel-setup-$version.exe"
