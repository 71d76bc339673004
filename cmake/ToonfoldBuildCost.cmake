# What keeps a build cheap: one compiler cache shared by every build of the project on a
# machine, objects that do not depend on the folder they were built in, line tables
# rather than full debug information, and precompiled headers (cmake/ToonfoldTargets.cmake).
# None of it changes the code that is generated.

# Debug information: "lines" (line tables: backtraces and profiles name file and line)
# unless someone needs variables in a debugger ("full") or nothing at all ("none").
set(TOONFOLD_DEBUG_INFO lines CACHE STRING "Debug information: lines, full or none")
set_property(CACHE TOONFOLD_DEBUG_INFO PROPERTY STRINGS lines full none)
set(tf_debug_flag_lines -g1)
set(tf_debug_flag_full -g)
set(tf_debug_flag_none -g0)
if(NOT DEFINED tf_debug_flag_${TOONFOLD_DEBUG_INFO})
  message(FATAL_ERROR "TOONFOLD_DEBUG_INFO must be lines, full or none")
endif()
foreach(lang C CXX)
  foreach(config RELWITHDEBINFO DEBUG)
    string(REGEX REPLACE "(^| )-g[0-9]?( |$)" " " flags "${CMAKE_${lang}_FLAGS_${config}}")
    set(CMAKE_${lang}_FLAGS_${config} "${flags} ${tf_debug_flag_${TOONFOLD_DEBUG_INFO}}")
  endforeach()
endforeach()

# Paths inside objects (debug information, __FILE__) are relative to the checkout and the
# build folder, so a clone in another folder compiles to the same bytes and hits the
# same cache entries.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

# The compiler cache: its folder comes from the environment (scripts/build.sh chooses
# one per machine); the settings that make entries independent of the checkout's folder
# and usable with precompiled headers travel with every call.
find_program(CCACHE_PROGRAM ccache)
option(TOONFOLD_CCACHE "Compile through ccache when it is installed" ON)
if(CCACHE_PROGRAM AND TOONFOLD_CCACHE)
  set(tf_launcher env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=true
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${tf_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${tf_launcher})
endif()

# The linker: every test program links the kits it tests statically, so a build links
# some eighty large programs, and the system's default linker spends seconds on each.
# LLVM's lld links the same program several times faster (gold is the fallback that
# binutils always brings); the program it writes is the same.
set(TOONFOLD_LINKER auto CACHE STRING "Linker: auto (lld, else gold, else the default), lld, gold or default")
set_property(CACHE TOONFOLD_LINKER PROPERTY STRINGS auto lld gold default)
if(TOONFOLD_LINKER STREQUAL "auto")
  set(tf_linker_candidates lld gold)
elseif(TOONFOLD_LINKER STREQUAL "default")
  set(tf_linker_candidates)
else()
  set(tf_linker_candidates ${TOONFOLD_LINKER})
endif()
include(CheckLinkerFlag)
foreach(linker IN LISTS tf_linker_candidates)
  check_linker_flag(CXX -fuse-ld=${linker} TF_LINKER_${linker}_WORKS)
  if(TF_LINKER_${linker}_WORKS)
    add_link_options(-fuse-ld=${linker})
    message(STATUS "Linking with ${linker}")
    break()
  elseif(NOT TOONFOLD_LINKER STREQUAL "auto")
    message(FATAL_ERROR "TOONFOLD_LINKER=${TOONFOLD_LINKER}, but -fuse-ld=${linker} does not link")
  endif()
endforeach()

# Precompiled headers: the standard library and Qt Core headers that most sources of a
# kit include, and GoogleTest for the tests. A kit compiles its own; the test programs
# share one (tests/CMakeLists.txt). Turned off, every source must still compile on its
# own includes: the clang builds run that way.
option(TOONFOLD_PCH "Precompile the common headers" ON)
set(TOONFOLD_PCH_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <limits> <map>
  <memory> <mutex> <optional> <string> <unordered_map> <utility> <vector>
  <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QString> <QStringList>)
set(TOONFOLD_TEST_PCH_HEADERS ${TOONFOLD_PCH_HEADERS} <QTemporaryDir> <gtest/gtest.h> <gmock/gmock.h>)

function(tf_precompile target)
  if(TOONFOLD_PCH)
    target_precompile_headers(${target} PRIVATE ${TOONFOLD_PCH_HEADERS})
  endif()
endfunction()

# Test programs are assertions over the kits, which keep their own optimisation; -O1
# compiles them in about two thirds of the time -O2 takes and runs them as fast.
set(TOONFOLD_TEST_OPTIMIZATION -O1 CACHE STRING "Optimisation of the test programs' own sources")
function(tf_test_compile_options target)
  if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${target} PRIVATE ${TOONFOLD_TEST_OPTIMIZATION})
  endif()
endfunction()

# Sanitizer builds: TOONFOLD_SANITIZE=address,undefined (the README's test build,
# scripts/test.sh) or thread (CI's thread stage). Everything, the tests' own code
# included, compiles at -O1 with line tables: fast enough to run every test, with reports
# that name file and line. Undefined behaviour stops the program, so it fails the test
# instead of printing a line nobody reads.
set(TOONFOLD_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
if(TOONFOLD_SANITIZE)
  add_compile_options(-fsanitize=${TOONFOLD_SANITIZE} -fno-omit-frame-pointer -O1)
  if(TOONFOLD_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  add_link_options(-fsanitize=${TOONFOLD_SANITIZE})
endif()
