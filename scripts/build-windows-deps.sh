#!/usr/bin/env bash
# Builds the libraries the Windows program links (Qt's qtbase, OpenSSL, curl, libssh, fmt,
# spdlog, nlohmann-json, QtKeychain) from Debian's source packages with mingw-w64 into a
# fixed prefix, and keeps the result as a tarball in a cache folder. The tarball's name is a
# hash of this script, the toolchain file, the compiler and the source versions, so a
# matching cache is unpacked instead of built (seconds instead of minutes).
#   scripts/build-windows-deps.sh           build or restore; prints the prefix
#   scripts/build-windows-deps.sh --key     print the cache key only
# GLIMBREL_WIN_PREFIX (default /opt/glimbrel-win64) is where the libraries go,
# GLIMBREL_CACHE_DIR (default ~/.cache/glimbrel) where the tarballs are kept, DEPS_JOBS
# (default: the cores, at most 6, as the machine is shared) how many compilers run at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${GLIMBREL_WIN_PREFIX:-/opt/glimbrel-win64}
cache=${GLIMBREL_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/glimbrel}
jobs=${DEPS_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
toolchain="$root/cmake/mingw-w64.cmake"
sources=(qt6-base openssl curl libssh fmtlib spdlog qtkeychain nlohmann-json3)
sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"

# Source packages need a deb-src entry beside the binary ones.
src_list=/etc/apt/sources.list.d/glimbrel-src.sources
if [[ ! -f $src_list ]]; then
  $sudo tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $sudo apt-get update -qq
fi

source_version() {
  apt-cache showsrc --only-source "$1" | awk '/^Version:/ {print $2}' | sort -V | tail -1
}
versions=""
for pkg in "${sources[@]}"; do
  version=$(source_version "$pkg")
  [[ -n $version ]] || { echo "build-windows-deps: no source package $pkg" >&2; exit 1; }
  versions+="$pkg=$version "
done
key=$({
  cat "$0" "$toolchain"
  echo "$versions" "$prefix"
  x86_64-w64-mingw32-g++-posix --version | head -1
  dpkg-query -W -f='${Version}' libz-mingw-w64-dev
} | sha256sum | cut -c1-16)
if [[ ${1:-} == "--key" ]]; then
  echo "$key"
  exit 0
fi
tarball="$cache/win64-deps-$key.tar.zst"
stamp="$prefix/.glimbrel-deps-key"

if [[ -f $stamp && $(cat "$stamp") == "$key" ]]; then
  echo "$prefix"
  exit 0
fi
$sudo mkdir -p "$prefix"
[[ -z $sudo ]] || $sudo chown "$(id -u):$(id -g)" "$prefix"
if [[ -f $tarball ]]; then
  echo "build-windows-deps: unpacking $tarball" >&2
  find "$prefix" -mindepth 1 -delete
  tar -C "$prefix" -I zstd -xf "$tarball"
  echo "$prefix"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/glimbrel-win64-deps.XXXXXX")
find "$prefix" -mindepth 1 -delete
mkdir -p "$cache"
log="$cache/win64-deps-build.log"
: >"$log"
echo "build-windows-deps: building into $prefix (log: $log)" >&2
phase() {
  local name=$1 start=$SECONDS
  shift
  if ! "$@" >>"$log" 2>&1; then
    grep -E -m 20 'error|Error' "$log" >&2 || tail -20 "$log" >&2
    echo "build-windows-deps: $name failed; its sources and build are in $work" >&2
    exit 1
  fi
  echo "build-windows-deps: $name took $((SECONDS - start)) s" >&2
}
fetch() {
  (cd "$work" && apt-get source -qq --only-source "$1" >/dev/null 2>&1)
  find "$work" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -1
}
cmake_build() {
  local src=$1
  shift
  cmake -S "$src" -B "$src/build-win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGLIMBREL_WIN_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" &&
    cmake --build "$src/build-win64" --parallel "$jobs" && cmake --install "$src/build-win64"
}

build_openssl() {
  local src
  src=$(fetch openssl openssl)
  cd "$src"
  ./Configure mingw64 shared no-tests no-zlib --cross-compile-prefix=x86_64-w64-mingw32- \
    --prefix="$prefix" --libdir=lib &&
    make -j"$jobs" && make install_sw
}
build_curl() {
  cmake_build "$(fetch curl curl)" -DBUILD_SHARED_LIBS=ON -DCURL_USE_OPENSSL=ON \
    -DOPENSSL_ROOT_DIR="$prefix" -DCURL_ZLIB=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
    -DUSE_LIBIDN2=OFF -DCURL_DISABLE_LDAP=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DENABLE_MANUAL=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF
}
build_libssh() {
  cmake_build "$(fetch libssh libssh)" -DBUILD_SHARED_LIBS=ON -DWITH_GSSAPI=OFF \
    -DWITH_EXAMPLES=OFF -DUNIT_TESTING=OFF -DCLIENT_TESTING=OFF -DWITH_ZLIB=ON \
    -DOPENSSL_ROOT_DIR="$prefix"
}
build_fmt_spdlog_json() {
  cmake_build "$(fetch fmtlib fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF -DBUILD_SHARED_LIBS=OFF &&
    cmake_build "$(fetch spdlog spdlog)" -DSPDLOG_FMT_EXTERNAL=ON -DSPDLOG_BUILD_EXAMPLE=OFF \
      -DSPDLOG_BUILD_TESTS=OFF -DSPDLOG_BUILD_SHARED=OFF &&
    cmake_build "$(fetch nlohmann-json3 nlohmann-json3)" -DJSON_BuildTests=OFF -DJSON_Install=ON
}
# Raster only: no OpenGL (nor its run-time choice, dynamicgl), Vulkan, D-Bus, SQL or printing. Debian's tarball has no wintab
# (tablets off); Direct2D off needs DirectWrite 3 off as well; no pkg-config, so that no
# library of the build machine is taken. The regular expressions' JIT is off: the stack it
# keeps per thread (a thread_local in Qt6Core.dll) is freed at thread exit after mingw's
# emulated thread storage, and every worker thread that matched a pattern crashed as it ended.
build_qtbase() {
  cmake_build "$(fetch qt6-base qt6-base)" -DCMAKE_C_FLAGS=-DPCRE2_DISABLE_JIT -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DQT_BUILD_EXAMPLES=OFF \
    -DQT_BUILD_TESTS=OFF -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_dynamicgl=OFF -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_direct2d=OFF \
    -DFEATURE_directwrite3=OFF -DFEATURE_tabletevent=OFF -DFEATURE_pkg_config=OFF \
    -DFEATURE_openssl=OFF -DFEATURE_system_zlib=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF \
    -DFEATURE_concurrent=ON
}
# Secrets in the Windows Credential Manager.
build_qtkeychain() {
  cmake_build "$(fetch qtkeychain qtkeychain)" -DBUILD_WITH_QT6=ON -DUSE_CREDENTIAL_STORE=ON \
    -DBUILD_TRANSLATIONS=OFF -DBUILD_TEST_APPLICATION=OFF -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
}

phase openssl build_openssl
phase curl build_curl
phase libssh build_libssh
phase "fmt, spdlog, nlohmann-json" build_fmt_spdlog_json
phase qtbase build_qtbase
phase qtkeychain build_qtkeychain
echo "$key" >"$stamp"
rm -rf "$work"

rm -f "$cache"/win64-deps-*.tar.zst
tar -C "$prefix" -I "zstd -T0 -3" -cf "$tarball.part" .
mv "$tarball.part" "$tarball"
echo "$prefix"
