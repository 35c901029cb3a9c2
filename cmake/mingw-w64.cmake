# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread needs); tests run under Wine. Libraries come from the mingw sysroot and from
# the prefix that scripts/build-windows-deps.sh fills (GLIMBREL_WIN_PREFIX).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
if(NOT GLIMBREL_WIN_PREFIX)
  if(DEFINED ENV{GLIMBREL_WIN_PREFIX})
    set(GLIMBREL_WIN_PREFIX "$ENV{GLIMBREL_WIN_PREFIX}")
  else()
    set(GLIMBREL_WIN_PREFIX /opt/glimbrel-win64)
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GLIMBREL_WIN_PREFIX)
set(CMAKE_FIND_ROOT_PATH ${GLIMBREL_WIN_PREFIX} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
# pkg-config reads the libraries' files of the prefix and the sysroot, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${GLIMBREL_WIN_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig")
