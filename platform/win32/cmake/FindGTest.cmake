# GoogleTest for a cross build: the host's installed GoogleTest is built for
# Linux, so build Debian's GoogleTest sources (googletest package) for the
# target as part of this project and offer the usual imported names.
#
# VIDMEND_GTEST_SOURCE_DIR points elsewhere when the sources live elsewhere.

set(VIDMEND_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")

if(NOT TARGET gtest AND EXISTS ${VIDMEND_GTEST_SOURCE_DIR}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${VIDMEND_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

if(TARGET gtest)
  # The older names of CMake's own module, for callers that use them.
  if(NOT TARGET GTest::GTest)
    add_library(GTest::GTest ALIAS gtest)
  endif()
  if(NOT TARGET GTest::Main)
    add_library(GTest::Main ALIAS gtest_main)
  endif()
  get_target_property(GTEST_INCLUDE_DIRS gtest INTERFACE_INCLUDE_DIRECTORIES)
  set(GTEST_LIBRARIES GTest::gtest)
  set(GTEST_MAIN_LIBRARIES GTest::gtest_main)
  set(GTEST_BOTH_LIBRARIES GTest::gtest GTest::gtest_main)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(GTest
  REQUIRED_VARS VIDMEND_GTEST_SOURCE_DIR
  FAIL_MESSAGE "GoogleTest sources not found in VIDMEND_GTEST_SOURCE_DIR (install googletest)")
if(NOT TARGET gtest)
  set(GTest_FOUND FALSE)
  set(GTEST_FOUND FALSE)
endif()
