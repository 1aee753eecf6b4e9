# Shared part of the mingw-w64 cross toolchains. The including file sets
# VIDMEND_MINGW_TRIPLE (x86_64-w64-mingw32 or i686-w64-mingw32) first.
#
# The programs are linked statically, so an exe imports nothing but Windows'
# own DLLs. Tests run under Wine (64-bit only; 32-bit builds are built and
# checked, not run).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

set(_triple ${VIDMEND_MINGW_TRIPLE})

# The posix thread model gives the full C++ thread library; -static links its
# runtime into the exe.
find_program(_mingw_cxx NAMES ${_triple}-g++-posix ${_triple}-g++ REQUIRED)
find_program(_mingw_cc NAMES ${_triple}-gcc-posix ${_triple}-gcc REQUIRED)
set(CMAKE_CXX_COMPILER ${_mingw_cxx})
set(CMAKE_C_COMPILER ${_mingw_cc})
set(CMAKE_RC_COMPILER ${_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# GoogleTest for the target is built from Debian's sources with the project.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/../platform/win32/cmake)

# Test programs run under Wine in a prefix of the build's own; discovery of
# test cases waits until ctest runs, so a build never needs Wine.
if(NOT DEFINED VIDMEND_WINEPREFIX)
  set(VIDMEND_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
endif()
set(VIDMEND_WINEPREFIX "${VIDMEND_WINEPREFIX}" CACHE PATH "Wine prefix the tests run in")
find_program(VIDMEND_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VIDMEND_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env
      WINEPREFIX=${VIDMEND_WINEPREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml="
      ${VIDMEND_WINE})
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
